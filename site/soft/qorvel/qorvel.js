'use strict';

// The results page of Quendrix. The window calls writebody(text) with the JSON result of the shop query
// (taobao.taobaoke.shops.get), and writestatus(status) to say that a search is under way, was cancelled, or why
// it found nothing; everything from either is shown as text, never as markup.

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

function showStatus(text) {
    const status = document.getElementById('status');
    status.textContent = text;
    status.hidden = text === '';
    document.body.classList.toggle('searching', false);
}

function show(summary, note, rows) {
    showStatus('');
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

// Why a search found nothing, one sentence for each kind of failure the window names.
const FailureSentences = {
    'host-not-found': status => `找不到搜索服务的主机 ${status.detail}。`,
    'refused': status => `搜索服务 ${status.detail} 拒绝了连接。`,
    'connect-timeout': status => `${status.seconds} 秒内未能连接到搜索服务 ${status.detail}。`,
    'connect-failed': status => `无法连接到搜索服务 ${status.detail}。`,
    'timeout': status => `搜索服务 ${status.detail} 在 ${status.seconds} 秒内没有回答。`,
    'closed': status => `搜索服务 ${status.detail} 在回答之前关闭了连接。`,
    'http-status': status => `搜索服务 ${status.host} 回答了 ${status.detail}，没有给出结果。`,
    'unreadable': status => `无法读取搜索服务 ${status.detail} 的回答。`,
    'no-payload': status => `搜索服务 ${status.detail} 的回答中没有完整的搜索结果。`,
    'too-large': status => `搜索服务 ${status.detail} 的回答超过了 ${status.limitMiB} MiB 的上限。`,
    'bad-host': status => `设置 ApiHost 的值“${status.detail}”不是“主机”或“主机:端口”。`,
};

// Where to mend a setting that is to blame; never the key itself, which the window does not send.
function settingsHint(status) {
    const file = String(status.settingsFile ?? '');
    if (file === '')
        return '';
    if (status.settingsKey === 'ApiHost')
        return `请改正设置文件 ${file} 中的 ApiHost。`;
    if (status.keySet === false)
        return `尚未设置应用密钥：请在设置文件 ${file} 的 [General] 一节中设置 AppKey。`;
    return `搜索服务不接受所设的应用密钥：请检查设置文件 ${file} 中的 AppKey。`;
}

function writestatus(status) {
    if (status === null || typeof status !== 'object')
        return;
    const kind = String(status.kind ?? '');
    if (kind === 'searching') {
        showStatus('正在搜索……');
        document.body.classList.toggle('searching', true);
        return;
    }
    if (kind === 'cancelled') {
        showStatus('搜索已取消。');
        return;
    }
    const note = document.getElementById('note');
    const sentence = FailureSentences[kind] ? FailureSentences[kind](status) : note.textContent;
    note.textContent = [sentence, settingsHint(status)].filter(text => text !== '').join('\n');
    note.hidden = note.textContent === '';
}
