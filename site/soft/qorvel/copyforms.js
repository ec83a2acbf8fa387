// The rows taken together, as text in the forms people post them: names with links, and a table that a spreadsheet
// pastes as rows.
import { NoName, commissionText, countText, levelWords } from './credit.js';
import { markWords, markOf } from './marks.js';

/**
 * One shop a line: its name, a space, its link (the name alone where it has none).
 * @param {import('./credit.js').Shop[]} shops
 */
export function namesAndLinks(shops) {
    return shops.map(shop => [shop.title || NoName, shop.address].filter(Boolean).join(' ')).join('\n');
}

// A cell of the table: a Tab or a line break inside it would start another cell or row.
function cell(value) {
    return String(value).replace(/[\t\r\n]+/g, ' ');
}

/**
 * Tab-separated, with a header: 名称, 信用, 商城, the figures where the list has them, 链接, 标记, 备注.
 * @param {import('./credit.js').Shop[]} shops
 * @param {boolean} figures
 */
export function tableText(shops, figures) {
    const header = ['名称', '信用', '商城', ...(figures ? ['掌柜', '佣金比率', '累计推广量', '商品数'] : []), '链接',
                    '标记', '备注'];
    const rows = shops.map(shop => [shop.title || NoName, levelWords(shop.level), shop.mall ? '是' : '否',
                                    ...(figures ? [shop.nick, commissionText(shop.commission),
                                                   countText(shop.promotions), countText(shop.items)] : []),
                                    shop.address, markWords(shop), markOf(shop)?.note ?? ''].map(cell).join('\t'));
    return [header.join('\t'), ...rows].join('\n') + '\n';
}
