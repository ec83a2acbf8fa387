'use strict';

// The results page of Quendrix. The window calls writebody(text) with the JSON result of the shop query
// (taobao.taobaoke.shops.get); everything from it is shown as text, never as markup.

const CreditKinds = 4;
const SymbolsPerKind = 5;

function element(tag, className, text) {
    const node = document.createElement(tag);
    if (className)
        node.className = className;
    if (text !== undefined)
        node.textContent = text;
    return node;
}

function isWebAddress(text) {
    return /^https?:\/\//i.test(text);
}

// Credit 1-20: one to five hearts, diamonds, blue crowns, golden crowns.
function badge(credit) {
    const level = Number.parseInt(credit, 10);
    if (!(level >= 1 && level <= CreditKinds * SymbolsPerKind))
        return element('span', 'badge', '');
    const kind = Math.floor((level - 1) / SymbolsPerKind);
    const count = (level - 1) % SymbolsPerKind + 1;
    const node = element('span', `badge kind${kind} count${count}`);
    node.title = `信用等级 ${level}`;
    return node;
}

function shopRow(shop) {
    const row = element('li', 'shop');
    row.appendChild(badge(shop.seller_credit));
    const title = String(shop.shop_title ?? '');
    const address = typeof shop.click_url === 'string' ? shop.click_url : '';
    let name;
    if (isWebAddress(address)) {
        name = element('a', 'title', title);
        name.href = address;
        name.target = '_blank'; // the window hands web addresses to the desktop's browser
        name.rel = 'noopener noreferrer';
    } else {
        name = element('span', 'title', title);
    }
    name.title = title;
    row.appendChild(name);
    if (shop.shop_type === 'B')
        row.appendChild(element('span', 'mall', '商城'));
    return row;
}

function show(summary, note, rows) {
    document.getElementById('summary').textContent = summary;
    const noteNode = document.getElementById('note');
    noteNode.textContent = note;
    noteNode.hidden = note === '';
    const list = document.getElementById('shops');
    const fragment = document.createDocumentFragment();
    for (const row of rows)
        fragment.appendChild(row);
    list.replaceChildren(fragment);
    window.scrollTo(0, 0);
}

function unreadable() {
    show('搜索结果', '无法读取搜索结果。', []);
}

function writebody(text) {
    text = String(text ?? '');
    if (text === '') {
        show('搜索结果', '未能取得卖家店铺，请稍后再试。', []);
        return;
    }
    let result;
    try {
        result = JSON.parse(text);
    } catch (error) {
        unreadable();
        return;
    }
    if (result === null || typeof result !== 'object') {
        unreadable();
        return;
    }
    if (result.error_response && typeof result.error_response === 'object') {
        const failure = result.error_response;
        show('搜索结果', `搜索服务未能完成查询：${String(failure.msg ?? failure.sub_msg ?? '')}`, []);
        return;
    }
    const response = result.taobaoke_shops_get_response;
    if (!response || typeof response !== 'object') {
        unreadable();
        return;
    }
    const shops = response.taobaoke_shops ? response.taobaoke_shops.taobaoke_shop : [];
    if (!Array.isArray(shops)) {
        unreadable();
        return;
    }
    const listed = shops.filter(shop => shop !== null && typeof shop === 'object');
    const total = Number.parseInt(response.total_results, 10);
    const count = Number.isFinite(total) ? total : listed.length;
    show(`共找到 ${count} 家店铺`, listed.length === 0 ? '没有找到符合条件的店铺。' : '', listed.map(shopRow));
}
