'use strict';

// The results page of Quendrix. The window calls writebody(text) with the JSON result of the shop query
// (taobao.taobaoke.shops.get), and writestatus(status) to say that a search is under way, was cancelled, or why
// it found nothing; everything from either is shown as text, never as markup. The list can be narrowed, sorted,
// copied from and saved as CSV without another query.

const SymbolsPerKind = 5;
// The four kinds of credit badge: the query's name for them, and the words a person reads.
const CreditKinds = [
    { name: 'heart', words: '红心' },
    { name: 'diamond', words: '蓝钻' },
    { name: 'crown', words: '蓝冠' },
    { name: 'goldencrown', words: '金冠' },
];
const RowHeight = 23; // a row's 22 pixels and its border: the list draws only the rows in view

const view = {
    shops: [],   // every shop of the answer, in its order
    total: 0,    // how many the answer says it found
    shown: [],   // the shops that pass the filter and toggles, in the chosen order
    filter: '',
    sort: 'answer',
    kind: null,  // a kind index that the list is narrowed to, or null
    mallOnly: false,
};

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

// Credit 1-20: one to five hearts, diamonds, blue crowns, golden crowns; 0 for anything else.
function creditLevel(credit) {
    const level = Number.parseInt(credit, 10);
    return level >= 1 && level <= CreditKinds.length * SymbolsPerKind ? level : 0;
}

function kindOf(level) {
    return Math.floor((level - 1) / SymbolsPerKind);
}

function countOf(level) {
    return (level - 1) % SymbolsPerKind + 1;
}

function levelName(level) {
    return level ? `${countOf(level)}${CreditKinds[kindOf(level)].name}` : '';
}

function levelWords(level) {
    return level ? `${countOf(level)}个${CreditKinds[kindOf(level)].words}` : '';
}

function badge(level) {
    if (!level)
        return element('span', 'badge', '');
    const node = element('span', `badge kind${kindOf(level)} count${countOf(level)}`);
    node.title = levelWords(level);
    node.setAttribute('role', 'img');
    node.setAttribute('aria-label', levelWords(level));
    return node;
}

function shopRecord(shop, index) {
    const title = String(shop.shop_title ?? '');
    const address = typeof shop.click_url === 'string' && isWebAddress(shop.click_url) ? shop.click_url : '';
    return { index, title, folded: null, address, level: creditLevel(shop.seller_credit),
             mall: shop.shop_type === 'B' };
}

// --- Copying -------------------------------------------------------------------------------------------------

function say(text) {
    const status = document.getElementById('status');
    status.textContent = text;
    status.hidden = text === '';
}

function copy(text, what) {
    if (text === '')
        return;
    navigator.clipboard.writeText(text).then(() => say(`已复制${what}。`), () => say(`未能复制${what}。`));
}

function copyButton(label, what, text, title) {
    const button = element('button', 'copy', label);
    button.type = 'button';
    button.setAttribute('aria-label', `复制${what}：${title}`);
    button.addEventListener('click', event => {
        event.stopPropagation();
        copy(text, what);
    });
    return button;
}

function shopRow(shop) {
    const row = element('li', 'shop');
    row.tabIndex = 0;
    row.dataset.index = String(shop.index);
    row.appendChild(badge(shop.level));
    let name;
    if (shop.address) {
        name = element('a', 'title', shop.title);
        name.href = shop.address;
        name.target = '_blank'; // the window hands web addresses to the desktop's browser
        name.rel = 'noopener noreferrer';
    } else {
        name = element('span', 'title', shop.title);
    }
    name.title = shop.title;
    row.appendChild(name);
    if (shop.mall)
        row.appendChild(element('span', 'mall', '商城'));
    const actions = element('span', 'actions');
    if (shop.address)
        actions.appendChild(copyButton('链接', '链接', shop.address, shop.title));
    actions.appendChild(copyButton('店名', '店名', shop.title, shop.title));
    row.appendChild(actions);
    return row;
}

// --- The list ------------------------------------------------------------------------------------------------

// Draws the rows in view, and a few around them; the list's height holds the place of all the others.
function drawRows() {
    const list = document.getElementById('shops');
    list.style.height = `${view.shown.length * RowHeight}px`;
    const top = window.scrollY - list.offsetTop;
    const first = Math.max(0, Math.floor(top / RowHeight) - 5);
    const last = Math.min(view.shown.length, Math.ceil((top + window.innerHeight) / RowHeight) + 5);
    const focused = document.activeElement && list.contains(document.activeElement)
        ? document.activeElement.closest('.shop') : null;
    const fragment = document.createDocumentFragment();
    for (let i = first; i < last; ++i) {
        const row = shopRow(view.shown[i]);
        row.style.top = `${i * RowHeight}px`;
        if (i % 2)
            row.classList.add('odd');
        fragment.appendChild(row);
    }
    list.replaceChildren(fragment);
    if (focused) {
        const again = list.querySelector(`.shop[data-index="${focused.dataset.index}"]`);
        if (again)
            again.focus({ preventScroll: true });
    }
}

// Titles are folded to lower case when first filtered, not when a huge answer arrives.
function passesFilter(shop) {
    return view.filter === '' || (shop.folded ??= shop.title.toLowerCase()).includes(view.filter);
}

function passesKind(shop) {
    return view.kind === null || (shop.level !== 0 && kindOf(shop.level) === view.kind);
}

function passesMall(shop) {
    return !view.mallOnly || shop.mall;
}

const Orders = {
    'credit-down': (a, b) => b.level - a.level || a.index - b.index,
    'credit-up': (a, b) => a.level - b.level || a.index - b.index,
    'name': (() => {
        const collator = new Intl.Collator('zh-CN');
        return (a, b) => collator.compare(a.title, b.title) || a.index - b.index;
    })(),
};

function kindButton(label, count, pressed, onClick, picture) {
    const button = element('button', 'toggle');
    button.type = 'button';
    button.setAttribute('aria-pressed', String(pressed));
    button.setAttribute('aria-label', `${label}：${count} 家`);
    if (picture)
        button.appendChild(picture);
    else
        button.appendChild(element('span', 'toggle-name', label));
    button.appendChild(element('span', 'toggle-count', String(count)));
    button.addEventListener('click', onClick);
    return button;
}

// The credit kinds of the shops shown, and their mall shops, each a toggle with its count; each toggle's counts
// leave its own choice aside, so that another kind can always be chosen.
function drawKinds() {
    const counts = new Array(CreditKinds.length).fill(0);
    let malls = 0;
    for (const shop of view.shops) {
        if (!passesFilter(shop))
            continue;
        if (shop.mall && passesKind(shop))
            ++malls;
        if (shop.level && passesMall(shop))
            ++counts[kindOf(shop.level)];
    }
    const kinds = document.getElementById('kinds');
    const buttons = CreditKinds.map((kind, index) => kindButton(kind.words, counts[index], view.kind === index, () => {
        view.kind = view.kind === index ? null : index;
        applyView();
    }, badge(index * SymbolsPerKind + 1)));
    buttons.push(kindButton('商城', malls, view.mallOnly, () => {
        view.mallOnly = !view.mallOnly;
        applyView();
    }));
    const focused = [...kinds.children].indexOf(document.activeElement);
    kinds.replaceChildren(...buttons);
    if (focused >= 0)
        kinds.children[focused].focus();
}

function applyView() {
    const narrowed = view.filter !== '' || view.kind !== null || view.mallOnly;
    let shown = narrowed ? view.shops.filter(shop => passesFilter(shop) && passesKind(shop) && passesMall(shop))
                         : view.shops;
    if (Orders[view.sort])
        shown = [...shown].sort(Orders[view.sort]);
    view.shown = shown;
    document.getElementById('summary').textContent = narrowed
        ? `显示 ${shown.length} / ${view.shops.length} 家店铺` : `共找到 ${view.total} 家店铺`;
    drawKinds();
    drawRows();
}

// --- Saving as CSV -------------------------------------------------------------------------------------------

// A field as spreadsheets read it: quoted where it holds a quote, comma or line break, and never taken for a
// formula (a leading "=", "+", "-" or "@" gets a "'" before it).
function csvField(value) {
    let text = String(value);
    if (/^[=+\-@]/.test(text))
        text = `'${text}`;
    return /[",\r\n]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

// The rows shown, in the order shown: UTF-8 with a byte-order mark and CRLF line ends, so that spreadsheet
// programs on Windows read the Chinese text as it is.
function csvText() {
    const lines = [['店铺名称', '信用等级', '信用级别', '信用', '商城', '链接'].join(',')];
    for (const shop of view.shown) {
        lines.push([shop.title, levelName(shop.level), shop.level || '', levelWords(shop.level),
                    shop.mall ? '是' : '否', shop.address].map(csvField).join(','));
    }
    return '\ufeff' + lines.join('\r\n') + '\r\n';
}

// The window asks where to save, and names the file after the search.
function exportCsv() {
    const link = element('a');
    link.href = URL.createObjectURL(new Blob([csvText()], { type: 'text/csv;charset=utf-8' }));
    link.download = 'shops.csv';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

// --- What the window calls -----------------------------------------------------------------------------------

function showStatus(text) {
    say(text);
    document.body.classList.toggle('searching', false);
}

function show(summary, note, shops, total) {
    showStatus('');
    Object.assign(view, { shops, total, filter: '', sort: 'answer', kind: null, mallOnly: false });
    document.getElementById('filter').value = '';
    document.getElementById('sort').value = 'answer';
    const noteNode = document.getElementById('note');
    noteNode.textContent = note;
    noteNode.hidden = note === '';
    document.getElementById('tools').hidden = shops.length === 0;
    document.getElementById('kinds').hidden = shops.length === 0;
    applyView();
    if (shops.length === 0)
        document.getElementById('summary').textContent = summary;
    window.scrollTo(0, 0);
}

function unreadable() {
    show('搜索结果', '无法读取搜索结果。', [], 0);
}

function writebody(text) {
    text = String(text ?? '');
    if (text === '') {
        show('搜索结果', '未能取得卖家店铺，请稍后再试。', [], 0);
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
        show('搜索结果', `搜索服务未能完成查询：${String(failure.msg ?? failure.sub_msg ?? '')}`, [], 0);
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
    const listed = [];
    for (const shop of shops) {
        if (shop !== null && typeof shop === 'object')
            listed.push(shopRecord(shop, listed.length));
    }
    const total = Number.parseInt(response.total_results, 10);
    show('共找到 0 家店铺', listed.length === 0 ? '没有找到符合条件的店铺。' : '', listed,
         Number.isFinite(total) ? total : listed.length);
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
    if (status.settingsKey === 'AppKey')
        return status.keySet === false ? '尚未设置应用密钥。' : '搜索服务不接受所设的应用密钥。';
    const file = String(status.settingsFile ?? '');
    if (status.settingsKey === 'ApiHost' && file !== '')
        return `请改正设置文件 ${file} 中的 ApiHost。`;
    return '';
}

// Opens the window's settings: the window takes this one address in the page's folder as its cue.
function settingsButton() {
    const button = element('button', 'settings', '设置应用密钥…');
    button.type = 'button';
    button.addEventListener('click', () => location.assign('settings'));
    return button;
}

function showNote(note) {
    note.hidden = note.textContent === '';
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
    if (kind === 'notice') {
        // Said under what is shown, which stays.
        note.append(note.textContent === '' ? '' : '\n', String(status.text ?? ''));
        showNote(note);
        return;
    }
    const sentence = FailureSentences[kind] ? FailureSentences[kind](status) : note.textContent;
    note.textContent = [sentence, settingsHint(status)].filter(text => text !== '').join('\n');
    if (status.settingsKey === 'AppKey')
        note.appendChild(settingsButton());
    showNote(note);
}

// --- Wiring --------------------------------------------------------------------------------------------------

function focusedShop() {
    const row = document.activeElement && document.activeElement.closest && document.activeElement.closest('.shop');
    return row ? view.shops[Number(row.dataset.index)] : null;
}

document.addEventListener('DOMContentLoaded', () => {
    const filter = document.getElementById('filter');
    filter.addEventListener('input', () => {
        view.filter = filter.value.trim().toLowerCase();
        applyView();
    });
    filter.addEventListener('keydown', event => {
        // Escape clears the filter; Enter filters (as typing did) and never reaches the window.
        if (event.key === 'Escape' && filter.value !== '') {
            filter.value = '';
            filter.dispatchEvent(new Event('input'));
            event.preventDefault();
        } else if (event.key === 'Enter') {
            event.preventDefault();
        }
    });
    const sort = document.getElementById('sort');
    sort.addEventListener('change', () => {
        view.sort = sort.value;
        applyView();
    });
    document.getElementById('export').addEventListener('click', exportCsv);
    document.addEventListener('keydown', event => {
        if (event.ctrlKey && !event.altKey && event.key.toLowerCase() === 'f') {
            filter.focus();
            filter.select();
            event.preventDefault();
        } else if (event.ctrlKey && event.key.toLowerCase() === 'c' && focusedShop() &&
                   document.activeElement.classList.contains('shop')) {
            copy(focusedShop().address, '链接');
            event.preventDefault();
        }
    });
    document.getElementById('shops').addEventListener('focusin', event => {
        const row = event.target.closest('.shop');
        if (row)
            row.scrollIntoView({ block: 'nearest' });
    });
    let pending = false;
    const redraw = () => {
        if (pending)
            return;
        pending = true;
        requestAnimationFrame(() => {
            pending = false;
            drawRows();
        });
    };
    window.addEventListener('scroll', redraw);
    window.addEventListener('resize', redraw);
});
