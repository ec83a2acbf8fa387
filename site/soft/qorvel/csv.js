// The list as CSV, as spreadsheet programs read it.
import { hasFigures, levelName, levelWords } from './credit.js';
import { markOf, markWords } from './marks.js';

/**
 * A field as spreadsheets read it: quoted where it holds a quote, comma or line break, and never taken for a
 * formula (a leading "=", "+", "-", "@", Tab, carriage return or NUL gets a "'" before it).
 * @param {unknown} value
 */
export function csvField(value) {
    let text = String(value);
    if (/^[=+\-@\t\r\0]/.test(text))
        text = `'${text}`;
    return /[",\r\n]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

/**
 * The shops given, in their order: UTF-8 with a byte-order mark and CRLF line ends, so that spreadsheet programs on
 * Windows read the Chinese text as it is.
 * @param {import('./credit.js').Shop[]} shops
 */
export function csvText(shops) {
    // The figures' columns where the list has figures; numbers as numbers, the rate in percent.
    const figures = shops.some(hasFigures);
    const header = ['店铺名称', '信用等级', '信用级别', '信用', '商城', '链接'];
    const lines = [[...header, ...(figures ? ['掌柜', '佣金比率', '累计推广量', '商品数'] : []), '标记', '备注'].join(',')];
    for (const shop of shops) {
        const cells = [shop.title, levelName(shop.level), shop.level || '', levelWords(shop.level),
                       shop.mall ? '是' : '否', shop.address];
        if (figures)
            cells.push(shop.nick, shop.commission === null ? '' : shop.commission / 100, shop.promotions ?? '',
                       shop.items ?? '');
        cells.push(markWords(shop), markOf(shop)?.note ?? '');
        lines.push(cells.map(csvField).join(','));
    }
    return '\ufeff' + lines.join('\r\n') + '\r\n';
}
