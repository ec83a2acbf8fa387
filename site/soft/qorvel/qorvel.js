'use strict';

// The results page of Quendrix. The window calls writebody(text) with the JSON result of the shop query
// (taobao.taobaoke.shops.get), and writestatus(status) to say that a search is under way, was cancelled, or why
// it found nothing; everything from either is shown as text, never as markup. The list can be narrowed, sorted,
// copied from and saved as CSV without another query, all of it from the keyboard too.

const SymbolsPerKind = 5;
// The four kinds of credit badge: the query's name for them, and the words a person reads.
const CreditKinds = [
    { name: 'heart', words: '红心' },
    { name: 'diamond', words: '蓝钻' },
    { name: 'crown', words: '蓝冠' },
    { name: 'goldencrown', words: '金冠' },
];
const RowHeight = 23; // a row's 22 pixels and its border: the list draws only the rows in view
const NoName = '（无店名）';
const MessageTime = 3000; // how long a message that comes and goes stays

const view = {
    shops: [],   // every shop of the answer and of the pages loaded after it, in their order
    total: 0,    // how many the answer says it found
    shown: [],   // the shops that pass the filter and toggles, in the chosen order
    filter: '',
    sort: 'answer',
    kind: null,  // a kind index that the list is narrowed to, or null
    mallOnly: false,
    current: 0,  // the position in `shown` of the row that the list's one Tab stop is on
    selected: new Set(), // the indexes of the shops selected, shown or not
    added: new Set(),    // the indexes of the shops the last search of the same inputs did not list
    rose: new Set(),     // those whose credit rose since
    newOnly: false,      // only the added shops are shown
    anchor: null,        // the index of the shop a range of rows is taken from (Shift)
    pagesLoading: false, // more pages are being loaded
    pagesDone: false,    // no more pages are to be had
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

// A field as text: strings and numbers as they stand, anything else (an object, an array) as nothing, so that an
// odd field never throws and never costs the other shops.
function fieldText(value) {
    return typeof value === 'string' ? value : typeof value === 'number' ? String(value) : '';
}

// What the page may ask of the window, through Qt's web channel; nothing where the page is shown on its own.
let windowRequests = null;
if (typeof QWebChannel === 'function' && typeof qt === 'object' && qt.webChannelTransport)
    new QWebChannel(qt.webChannelTransport, channel => { windowRequests = channel.objects.quendrix; });

function askWindow(request, ...args) {
    if (windowRequests)
        windowRequests[request](...args);
}

// Credit 1-20: one to five hearts, diamonds, blue crowns, golden crowns; 0 for anything else.
function creditLevel(credit) {
    const level = Number.parseInt(fieldText(credit), 10);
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

function badge(level, withTitle = true) {
    if (!level)
        return element('span', 'badge', '');
    const node = element('span', `badge kind${kindOf(level)} count${countOf(level)}`);
    if (withTitle)
        node.title = levelWords(level);
    node.setAttribute('role', 'img');
    node.setAttribute('aria-label', levelWords(level));
    return node;
}

// An entry of the list is a shop when it is an object, as the window and the history count them: never an array.
function isShop(entry) {
    return entry !== null && typeof entry === 'object' && !Array.isArray(entry);
}

function shopRecord(shop, index) {
    const title = fieldText(shop.shop_title);
    const address = typeof shop.click_url === 'string' && isWebAddress(shop.click_url) ? shop.click_url : '';
    return { index, title, folded: null, address, level: creditLevel(shop.seller_credit),
             mall: shop.shop_type === 'B' };
}

// --- Messages ------------------------------------------------------------------------------------------------

// A message that lies over the page and fades: nothing under the pointer moves when it comes or goes.
let messageTimer = 0;
function say(text) {
    const message = document.getElementById('message');
    message.textContent = text;
    message.classList.toggle('shown', text !== '');
    clearTimeout(messageTimer);
    if (text !== '')
        messageTimer = setTimeout(() => message.classList.remove('shown'), MessageTime);
}

function copy(text, what) {
    if (text === '')
        return;
    navigator.clipboard.writeText(text).then(() => say(`已复制${what}。`), () => say(`未能复制${what}。`));
}

// --- Rows ----------------------------------------------------------------------------------------------------

function rowButton(label, spoken, action) {
    const button = element('button', 'copy', label);
    button.type = 'button';
    button.tabIndex = -1; // reached with Right and Left from the row, or from its menu
    button.setAttribute('aria-label', spoken);
    button.addEventListener('click', event => {
        event.stopPropagation();
        action();
    });
    return button;
}

// What can be done with a shop: its row's buttons and its context menu offer the same.
function shopActions(shop) {
    const actions = [];
    if (shop.address) {
        actions.push({ label: '链接', words: '复制链接', run: () => copy(shop.address, '链接') });
    }
    actions.push({ label: '店名', words: '复制店名', run: () => copy(shop.title, '店名') });
    return actions;
}

function openShop(shop) {
    const link = document.querySelector(`#shops .shop[data-index="${shop.index}"] a.title`);
    if (link)
        link.click();
}

function shopRow(shop, position) {
    const row = element('li', 'shop');
    row.tabIndex = position === view.current ? 0 : -1;
    row.dataset.index = String(shop.index);
    row.dataset.position = String(position);
    row.setAttribute('aria-setsize', String(view.shown.length));
    row.setAttribute('aria-posinset', String(position + 1));
    row.setAttribute('role', 'option');
    markSelected(row, shop);
    row.appendChild(badge(shop.level));
    const title = shop.title || NoName;
    // A screen reader hears the row once, as name, credit and mall; its buttons say their own names when reached.
    const change = view.added.has(shop.index) ? '新增' : view.rose.has(shop.index) ? '信用升级' : '';
    row.setAttribute('aria-label', [title, levelWords(shop.level), shop.mall ? '商城' : '', change].filter(Boolean)
        .join('，'));
    let name;
    if (shop.address) {
        name = element('a', 'title', title);
        name.href = shop.address;
        name.target = '_blank'; // the window hands web addresses to the desktop's browser
        name.rel = 'noopener noreferrer';
        name.tabIndex = -1; // Enter on the row opens it
    } else {
        name = element('span', 'title', title);
    }
    name.title = title;
    row.appendChild(name);
    if (shop.mall)
        row.appendChild(element('span', 'mall', '商城'));
    if (view.added.has(shop.index))
        row.appendChild(element('span', 'new', '新'));
    else if (view.rose.has(shop.index))
        row.appendChild(element('span', 'rose', '↑'));
    const actions = element('span', 'actions');
    for (const action of shopActions(shop))
        actions.appendChild(rowButton(action.label, `${action.words}：${title}`, action.run));
    row.appendChild(actions);
    return row;
}

// --- The list ------------------------------------------------------------------------------------------------

function headHeight() {
    return document.getElementById('head').offsetHeight;
}

// The height of what lies over the page's foot and stays (the loading strip): rows are kept in view above it.
function footHeight() {
    const paging = document.getElementById('paging');
    return paging.hidden ? 0 : Math.ceil(paging.getBoundingClientRect().height);
}

// Draws the rows in view, and a few around them; the list's height holds the place of all the others. Rows still
// in view stay as they are (a move from row to row makes nothing new); `rebuild` draws them all afresh, for a list
// whose order or contents changed.
function drawRows(rebuild = false) {
    const list = document.getElementById('shops');
    list.style.height = `${view.shown.length * RowHeight}px`;
    const top = window.scrollY - list.offsetTop;
    const first = Math.max(0, Math.floor(top / RowHeight) - 5);
    const last = Math.min(view.shown.length, Math.ceil((top + window.innerHeight) / RowHeight) + 5);
    const hadFocus = list.contains(document.activeElement);
    if (rebuild)
        list.replaceChildren();
    const kept = new Map();
    for (const row of [...list.children]) {
        const position = Number(row.dataset.position);
        if (position < first || position >= last)
            row.remove();
        else
            kept.set(position, row);
    }
    const keptFrom = kept.size ? Math.min(...kept.keys()) : last;
    const before = document.createDocumentFragment();
    const after = document.createDocumentFragment();
    for (let i = first; i < last; ++i) {
        let row = kept.get(i);
        if (row) {
            row.tabIndex = i === view.current ? 0 : -1;
            markSelected(row, view.shown[i]);
            continue;
        }
        row = shopRow(view.shown[i], i);
        row.style.top = `${i * RowHeight}px`;
        if (i % 2)
            row.classList.add('odd');
        (i < keptFrom ? before : after).appendChild(row);
    }
    list.prepend(before);
    list.append(after);
    if (hadFocus && !list.contains(document.activeElement))
        currentRow()?.focus({ preventScroll: true });
}

function currentRow() {
    return document.querySelector(`#shops > .shop[data-position="${view.current}"]`);
}

// Moves the list's Tab stop to a position, keeps that row in view below the sticky head, and focuses it.
function moveTo(position) {
    if (view.shown.length === 0)
        return;
    view.current = Math.max(0, Math.min(view.shown.length - 1, position));
    const list = document.getElementById('shops');
    const rowTop = list.offsetTop + view.current * RowHeight;
    const viewTop = window.scrollY + headHeight();
    if (rowTop < viewTop)
        window.scrollTo(0, rowTop - headHeight());
    else if (rowTop + RowHeight > window.scrollY + window.innerHeight - footHeight())
        window.scrollTo(0, rowTop + RowHeight - window.innerHeight + footHeight());
    drawRows();
    currentRow()?.focus({ preventScroll: true });
}

function rowsPerPage() {
    return Math.max(1, Math.floor((window.innerHeight - headHeight() - footHeight()) / RowHeight) - 1);
}

// Keys on a row, or on one of its buttons: the list is one Tab stop that the arrows move through.
function listKey(event) {
    const row = event.target.closest('.shop');
    if (!row || event.altKey || event.metaKey)
        return;
    const onRow = event.target === row;
    const shop = view.shown[Number(row.dataset.position)];
    const buttons = [...row.querySelectorAll('.actions button')];
    const moves = {
        ArrowDown: () => moveTo(view.current + 1),
        ArrowUp: () => moveTo(view.current - 1),
        Home: () => {
            moveTo(0);
            showTools(); // the top of the list is the top of the page, its tools with it
        },
        End: () => moveTo(view.shown.length - 1),
        PageDown: () => moveTo(view.current + rowsPerPage()),
        PageUp: () => moveTo(view.current - rowsPerPage()),
    };
    const letter = event.key.toLowerCase();
    let handled = true;
    if (onRow && moves[event.key]) {
        const from = view.current;
        moves[event.key]();
        selectByMove(event, from);
    } else if (event.ctrlKey && onRow && letter === 'a') {
        selectAll();
    } else if (event.ctrlKey && onRow && event.key === ' ') {
        toggleSelected(view.current);
    } else if (event.ctrlKey) {
        handled = letter === 'c' && onRow && (shop.address !== '' || selectedShown().length > 1);
        if (handled)
            copyLinks(shop);
    } else if (onRow && event.key === 'Escape' && view.selected.size > 0) {
        clearSelection();
    } else if (onRow && event.key === 'Escape' && view.filter !== '') {
        clearFilter();
    } else if (onRow && event.key === 'Enter') {
        openShop(shop);
    } else if (event.key === 'ArrowRight') {
        const next = onRow ? buttons[0] : buttons[buttons.indexOf(event.target) + 1];
        next?.focus();
    } else if (event.key === 'ArrowLeft' && !onRow) {
        const before = buttons[buttons.indexOf(event.target) - 1];
        (before ?? row).focus();
    } else if (event.key === 'Escape' && !onRow) {
        row.focus();
    } else {
        handled = false;
    }
    if (handled) {
        event.preventDefault();
        event.stopPropagation();
    }
}

// --- Rows taken together ------------------------------------------------------------------------------------

function markSelected(row, shop) {
    const selected = view.selected.has(shop.index);
    row.classList.toggle('selected', selected);
    row.setAttribute('aria-selected', String(selected));
}

// The selected shops that are shown, in the order shown.
function selectedShown() {
    return view.selected.size === 0 ? [] : view.shown.filter(shop => view.selected.has(shop.index));
}

// The count line says how many rows are taken together, and how many of them the filter leaves in view.
function selectionChanged() {
    for (const row of document.querySelectorAll('#shops > .shop'))
        markSelected(row, view.shown[Number(row.dataset.position)]);
    const count = view.selected.size;
    const shown = count > 1 ? selectedShown().length : 0;
    document.getElementById('selection').textContent =
        count < 2 ? '' : shown === count ? `已选 ${count} 家` : `已选 ${count} 家（显示 ${shown} 家）`;
    document.getElementById('copy-selected').hidden = shown < 2;
}

function selectOnly(position) {
    const shop = view.shown[position];
    view.selected = new Set([shop.index]);
    view.anchor = shop.index;
    selectionChanged();
}

// The rows from the anchor's to `position`, in the order shown, and no others; without an anchor shown, the range
// starts at `start`.
function selectRange(position, start = position) {
    let anchorAt = view.shown.findIndex(shop => shop.index === view.anchor);
    if (anchorAt < 0) {
        anchorAt = start;
        view.anchor = view.shown[start].index;
    }
    const range = view.shown.slice(Math.min(anchorAt, position), Math.max(anchorAt, position) + 1);
    view.selected = new Set(range.map(shop => shop.index));
    selectionChanged();
}

function toggleSelected(position) {
    const shop = view.shown[position];
    if (!view.selected.delete(shop.index))
        view.selected.add(shop.index);
    view.anchor = shop.index;
    selectionChanged();
}

function selectAll() {
    for (const shop of view.shown)
        view.selected.add(shop.index);
    selectionChanged();
}

function clearSelection() {
    view.selected = new Set();
    view.anchor = null;
    selectionChanged();
}

// The links of the selected rows shown, one a line; rows without a link have none to give.
function copySelectedLinks() {
    copy(selectedShown().map(shop => shop.address).filter(Boolean).join('\n'), '选中的链接');
}

// Ctrl+C: the selected rows' links where rows are taken together, else the current row's.
function copyLinks(shop) {
    if (selectedShown().length > 1)
        copySelectedLinks();
    else
        copy(shop.address, '链接');
}

// A row reached by a move from `from`: the move takes the selection with it, Shift stretches it, Ctrl leaves it.
function selectByMove(event, from) {
    if (event.shiftKey)
        selectRange(view.current, from);
    else if (!event.ctrlKey)
        selectOnly(view.current);
}

// A click on a row: Ctrl takes it in or out, Shift takes the rows up to it; a plain click takes it alone.
function rowClick(event) {
    const row = event.target.closest('.shop');
    if (!row || event.target.closest('button'))
        return;
    const position = Number(row.dataset.position);
    if (event.shiftKey || event.ctrlKey) {
        event.preventDefault(); // the title's link opens with a plain click only
        const from = view.current;
        moveTo(position);
        if (event.shiftKey)
            selectRange(position, from);
        else
            toggleSelected(position);
    } else {
        selectOnly(position);
    }
}

// Shift and Ctrl with a press take rows, never the page's text.
function rowMouseDown(event) {
    if ((event.shiftKey || event.ctrlKey) && event.target.closest('.shop'))
        event.preventDefault();
}

// --- Menus: a row's, and the export's ------------------------------------------------------------------------

// The open menu goes; with `giveBack`, the focus goes back where the menu was opened from.
let menuOpener = null;
function closeMenu(giveBack) {
    const menu = document.querySelector('.rowmenu');
    if (!menu)
        return;
    menu.classList.remove('rowmenu'); // taken once: its own focus leaving while it goes finds it no more
    menu.remove();
    if (giveBack)
        menuOpener?.();
}

function openRowMenu(row, x, y) {
    const shop = view.shown[Number(row.dataset.position)];
    view.current = Number(row.dataset.position);
    const items = shop.address ? [{ words: '打开链接', run: () => openShop(shop) }] : [];
    if (view.selected.has(shop.index) && selectedShown().length > 1)
        items.push({ words: '复制选中链接', run: copySelectedLinks });
    openMenu(shop.title || NoName, [...items, ...shopActions(shop)], x, y,
             () => currentRow()?.focus({ preventScroll: true }));
}

// A menu of `items` ({words, run}), named `label`, at x, y in the view; choosing an item or Escape closes it and
// calls `opener` to take the focus back.
function openMenu(label, items, x, y, opener) {
    closeMenu(false);
    menuOpener = opener;
    const menu = element('div', 'rowmenu');
    menu.setAttribute('role', 'menu');
    menu.setAttribute('aria-label', label);
    for (const item of items) {
        const entry = element('button', 'menuitem', item.words);
        entry.type = 'button';
        entry.tabIndex = -1;
        entry.setAttribute('role', 'menuitem');
        entry.addEventListener('click', () => {
            closeMenu(true);
            item.run();
        });
        menu.appendChild(entry);
    }
    menu.addEventListener('keydown', event => {
        const entries = [...menu.children];
        const at = entries.indexOf(document.activeElement);
        const step = { ArrowDown: 1, ArrowUp: -1 }[event.key];
        if (step)
            entries[(at + step + entries.length) % entries.length].focus();
        else if (event.key === 'Escape' || event.key === 'Tab')
            closeMenu(true);
        else
            return;
        event.preventDefault();
        event.stopPropagation();
    });
    menu.addEventListener('focusout', event => {
        if (!menu.contains(event.relatedTarget))
            closeMenu(false);
    });
    document.body.appendChild(menu);
    const left = Math.min(x, window.innerWidth - menu.offsetWidth - 2);
    const top = Math.min(y, window.innerHeight - menu.offsetHeight - 2);
    menu.style.left = `${Math.max(0, left)}px`;
    menu.style.top = `${Math.max(0, top)}px`;
    menu.firstChild.focus();
}

function rowContextMenu(event) {
    const row = event.target.closest('.shop');
    if (!row)
        return;
    event.preventDefault();
    // A row outside the selection is taken alone, as a click would take it.
    const position = Number(row.dataset.position);
    if (!view.selected.has(view.shown[position].index))
        selectOnly(position);
    // The keyboard's menu key has no pointer place: the menu opens at the row.
    const box = row.getBoundingClientRect();
    const fromKeyboard = event.button !== 2 || (event.clientX === 0 && event.clientY === 0);
    openRowMenu(row, fromKeyboard ? box.left + 24 : event.clientX, fromKeyboard ? box.bottom : event.clientY);
}

// --- Filtering and sorting -----------------------------------------------------------------------------------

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

function passesNew(shop) {
    return !view.newOnly || view.added.has(shop.index);
}

const Orders = {
    'credit-down': (a, b) => b.level - a.level || a.index - b.index,
    'credit-up': (a, b) => a.level - b.level || a.index - b.index,
    'name': (() => {
        // Numbers inside names by their value: "11号" before "119号".
        const collator = new Intl.Collator('zh-CN', { numeric: true });
        return (a, b) => collator.compare(a.title, b.title) || a.index - b.index;
    })(),
};

function kindButton(label, hint, count, pressed, onClick, picture) {
    const button = element('button', 'toggle');
    button.type = 'button';
    button.title = hint;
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

function kindHint(index) {
    const first = index * SymbolsPerKind + 1;
    return `${CreditKinds[index].words}（${first}–${first + SymbolsPerKind - 1} 级）`;
}

// The credit kinds of the shops shown, and their mall shops, each a toggle with its count; each toggle's counts
// leave its own choice aside, so that another kind can always be chosen.
function drawKinds() {
    const counts = new Array(CreditKinds.length).fill(0);
    let malls = 0;
    for (const shop of view.shops) {
        if (!passesFilter(shop) || !passesNew(shop))
            continue;
        if (shop.mall && passesKind(shop))
            ++malls;
        if (shop.level && passesMall(shop))
            ++counts[kindOf(shop.level)];
    }
    const kinds = document.getElementById('kinds');
    const buttons = CreditKinds.map((kind, index) => kindButton(kind.words, kindHint(index), counts[index],
                                                                view.kind === index, () => {
        view.kind = view.kind === index ? null : index;
        applyView();
    }, badge(index * SymbolsPerKind + 1, false)));
    buttons.push(kindButton('商城', '商城店铺', malls, view.mallOnly, () => {
        view.mallOnly = !view.mallOnly;
        applyView();
    }));
    if (view.added.size > 0) {
        buttons.push(kindButton('只看新增', '只看上次没有的店铺', view.added.size, view.newOnly, () => {
            view.newOnly = !view.newOnly;
            applyView();
        }));
    }
    const focused = [...kinds.children].indexOf(document.activeElement);
    kinds.replaceChildren(...buttons);
    if (focused >= 0)
        kinds.children[focused].focus();
}

// The shops listed against what the service last said it found; a total below them is the service's word, not ours.
function countLine(narrowed) {
    const listed = view.shops.length;
    if (narrowed)
        return `显示 ${view.shown.length} / ${listed} 家店铺`;
    if (view.total === listed)
        return `共 ${listed} 家店铺`;
    return view.total > listed ? `共找到 ${view.total} 家店铺，列出 ${listed} 家`
                               : `列出 ${listed} 家（服务称共 ${view.total} 家）`;
}

function isNarrowed() {
    return view.filter !== '' || view.kind !== null || view.mallOnly || view.newOnly;
}

// The shops shown, as the filter, the toggles and the order choose them; `current` stays on the shop it was on where
// that shop is still shown.
function refreshView(keepCurrent) {
    const currentShop = keepCurrent ? view.shown[view.current] : undefined;
    const narrowed = isNarrowed();
    let shown = narrowed ? view.shops.filter(shop => passesFilter(shop) && passesKind(shop) && passesMall(shop) &&
                                                     passesNew(shop))
                         : view.shops;
    if (Orders[view.sort])
        shown = [...shown].sort(Orders[view.sort]);
    view.shown = shown;
    view.current = currentShop ? Math.max(0, shown.indexOf(currentShop)) : 0;
    document.getElementById('summary').textContent = countLine(narrowed);
    const none = document.getElementById('none');
    none.hidden = !(narrowed && shown.length === 0);
    drawKinds();
    drawRows(true);
    selectionChanged();
    showMore();
}

function applyView() {
    refreshView(false);
}

// --- More pages ----------------------------------------------------------------------------------------------

// The count line offers the rest of the search while the service found more than the list holds; while pages load,
// its buttons stay (one of them may have the focus) but do nothing.
function showMore() {
    document.getElementById('more').hidden = view.pagesDone || view.total <= view.shops.length;
    for (const id of ['load-next', 'load-all'])
        document.getElementById(id).setAttribute('aria-disabled', String(view.pagesLoading));
}

// The next page's new shops, after those listed: the filter, the order, the toggles, the row with the Tab stop
// (where it stands on the screen, and its focus) and an open menu stay as they are. In the answer's order nothing
// on the screen moves; in another order, rows that come before the Tab stop's push those above it up, not it down.
function appendbody(text) {
    const result = JSON.parse(String(text ?? ''));
    const shops = result?.taobaoke_shops_get_response?.taobaoke_shops?.taobaoke_shop;
    if (!Array.isArray(shops))
        throw new TypeError('no list of shops');
    for (const shop of shops) {
        if (isShop(shop))
            view.shops.push(shopRecord(shop, view.shops.length));
    }
    const list = document.getElementById('shops');
    const hadFocus = list.contains(document.activeElement);
    const onScreen = list.offsetTop + view.current * RowHeight - window.scrollY;
    document.getElementById('tools').hidden = view.shops.length === 0;
    document.getElementById('kinds').hidden = view.shops.length === 0;
    refreshView(true);
    window.scrollTo(0, list.offsetTop + view.current * RowHeight - onScreen);
    drawRows();
    if (hadFocus)
        currentRow()?.focus({ preventScroll: true });
}

function number(value) {
    const parsed = Number.parseInt(fieldText(value), 10);
    return Number.isFinite(parsed) ? parsed : 0;
}

// Why the loading stopped, with the page it is about; a failed page can be loaded again.
function pagesSentence(status) {
    const page = number(status.page);
    switch (String(status.reason ?? '')) {
    case 'complete':
        return `已列出全部 ${number(status.listed)} 家店铺。`;
    case 'count-differs':
        return `已列出 ${number(status.listed)} 家店铺，与服务最后所说的 ${number(status.serviceTotal)} 家不符，载入已停止。`;
    case 'empty-page':
        return `第 ${page} 页没有店铺，载入已停止。`;
    case 'only-repeats':
        return `第 ${page} 页只有已列出的店铺，载入已停止。`;
    case 'page-limit':
        return `服务最多提供 ${number(status.pageLimit)} 页，载入已停止。`;
    case 'cancelled':
        return `载入已取消，已列出 ${number(status.listed)} 家店铺。`;
    case 'host-changed':
        return '搜索服务已更换：要载入其余的页，请重新搜索。';
    case 'failed': {
        const failure = status.failure !== null && typeof status.failure === 'object' ? status.failure : {};
        const why = FailureSentences[failure.kind] ? FailureSentences[failure.kind](failure) : '';
        return `第 ${page} 页未能载入：${why}${settingsHint(failure)}`;
    }
    }
    return `第 ${page} 页未能显示。`;
}

// The controls that load and stop pages; one of them pressed keeps the focus among them, never the page body.
function pagingControlHasFocus() {
    return ['more', 'paging', 'pages-note'].some(id => document.getElementById(id).contains(document.activeElement));
}

// The focus lost with a control that went away goes to 载入下一页 where it is still offered, else to the list.
function keepPagingFocus() {
    const active = document.activeElement;
    if (active && active !== document.body && active.offsetParent !== null)
        return;
    const next = document.getElementById('load-next');
    if (next.offsetParent !== null)
        next.focus({ preventScroll: true });
    else
        moveTo(view.current);
}

function showPages(status) {
    const hadFocus = pagingControlHasFocus();
    const list = document.getElementById('shops');
    const listTop = list.getBoundingClientRect().top;
    const state = String(status.state ?? '');
    view.pagesLoading = state === 'loading';
    const paging = document.getElementById('paging');
    paging.hidden = !view.pagesLoading;
    reserveFoot();
    if (view.pagesLoading) {
        document.getElementById('paging-text').textContent =
            `正在载入第 ${number(status.page)} / ${number(status.pages)} 页…… ` +
            `已列出 ${number(status.listed)} / ${number(status.total)} 家`;
        const bar = document.getElementById('paging-progress');
        bar.max = Math.max(1, number(status.total));
        bar.value = number(status.listed);
    }
    // The count line follows what the service said last.
    if (typeof status.serviceTotal === 'number') {
        view.total = number(status.serviceTotal);
        document.getElementById('summary').textContent = countLine(isNarrowed());
    }
    const note = document.getElementById('pages-note');
    const reason = String(status.reason ?? '');
    const sentences = [];
    if (state === 'stopped') {
        view.pagesDone = ['complete', 'count-differs', 'empty-page', 'only-repeats', 'page-limit', 'host-changed']
            .includes(reason);
        sentences.push(pagesSentence(status));
    }
    if (number(status.repeats) > 0 && !view.pagesLoading)
        sentences.push(`另有 ${number(status.repeats)} 家重复的店铺未列出。`);
    note.textContent = sentences.join(' ');
    if (reason === 'failed' || reason === 'page-failed') {
        const retry = element('button', 'retry', '重试');
        retry.type = 'button';
        retry.addEventListener('click', () => askWindow('loadNextPage'));
        note.appendChild(retry);
        if (status.failure?.settingsKey === 'AppKey')
            note.appendChild(settingsButton());
    }
    note.hidden = note.textContent === '';
    showMore();
    // The head grew or shrank with the note: the rows stay where they were under the pointer.
    const moved = list.getBoundingClientRect().top - listTop;
    if (moved !== 0)
        window.scrollBy(0, moved);
    if (hadFocus)
        keepPagingFocus();
}

// --- What changed since the last time, and the searches kept ----------------------------------------------------

function positionsOf(value) {
    return new Set(Array.isArray(value) ? value.filter(Number.isInteger) : []);
}

// New shops carry a badge, those whose credit rose an arrow; the head says how many of each, and how many went.
// A list is compared only with a search that read as many pages: where the last one read fewer, nothing is new.
function showChanges(status) {
    view.added = positionsOf(status.added);
    view.rose = positionsOf(status.rose);
    const since = document.getElementById('since');
    if (status.fewerPages !== undefined) {
        view.newOnly = false;
        since.textContent = `上次（${fieldText(status.since)}）只载入了 ${number(status.fewerPages)} 页，无从比较新增。`;
    } else {
        const parts = [`新增 ${view.added.size} 家`];
        if (number(status.removed) >= 0 && status.removed !== undefined)
            parts.push(`减少 ${number(status.removed)} 家`);
        parts.push(`信用升级 ${view.rose.size} 家`);
        since.textContent = `比上次（${fieldText(status.since)}）${parts.join('，')}`;
    }
    since.hidden = false;
    refreshView(true);
}

// A list from the history, shown with no request: when it was kept, and the way to search again.
function showKept(status) {
    view.pagesDone = true;
    showMore();
    const since = document.getElementById('since');
    since.textContent = `保存于 ${fieldText(status.when)} 的结果`;
    const again = element('button', 'retry', '重新搜索');
    again.type = 'button';
    again.addEventListener('click', () => askWindow('searchAgain'));
    since.appendChild(again);
    since.hidden = false;
}

// The history takes the list's place; the list's own tools go with it.
function showSearches(shown) {
    document.getElementById('searches').hidden = !shown;
    document.getElementById('shops').hidden = shown;
    document.body.classList.toggle('history', shown);
    if (shown) {
        for (const id of ['tools', 'kinds', 'note', 'none', 'more', 'pages-note', 'since'])
            document.getElementById(id).hidden = true;
        document.getElementById('query').textContent = '';
    }
}

function searchRow(search, position, count) {
    const row = element('li', 'search');
    row.tabIndex = position === 0 ? 0 : -1;
    row.dataset.id = String(number(search.id));
    row.setAttribute('role', 'option');
    row.setAttribute('aria-setsize', String(count));
    row.setAttribute('aria-posinset', String(position + 1));
    const keyword = fieldText(search.keyword);
    const range = [creditLevel(search.lowest), creditLevel(search.highest)].map(levelWords).join(' 至 ');
    const words = [keyword === '' ? '全部' : keyword, range, search.mallOnly === true ? '仅商城' : '',
                   fieldText(search.when), search.startup === true ? '启动时' : '', `${number(search.shops)} 家`]
        .filter(Boolean);
    row.appendChild(element('span', 'title', words[0]));
    row.appendChild(element('span', 'search-detail', words.slice(1).join(' · ')));
    row.setAttribute('aria-label', words.join('，'));
    return row;
}

// The searches kept, newest first: Enter or a click shows one, Delete forgets it.
function showHistory(status) {
    closeMenu(false);
    const searches = Array.isArray(status.searches) ? status.searches.filter(s => s !== null && typeof s === 'object')
                                                    : [];
    Object.assign(view, { shops: [], shown: [], total: 0, pagesLoading: false, pagesDone: true,
                          selected: new Set(), added: new Set(), rose: new Set() });
    drawRows(true);
    showSearches(true);
    document.getElementById('summary').textContent =
        searches.length === 0 ? '还没有保存的搜索。' : `搜索历史：${searches.length} 次搜索`;
    document.getElementById('selection').textContent = '';
    const list = document.getElementById('searches');
    list.replaceChildren(...searches.map((search, position) => searchRow(search, position, searches.length)));
    window.scrollTo(0, 0);
    list.firstChild?.focus({ preventScroll: true });
}

function searchKey(event) {
    const row = event.target.closest('.search');
    if (!row || event.altKey || event.ctrlKey || event.metaKey)
        return;
    const rows = [...document.querySelectorAll('#searches > .search')];
    const at = rows.indexOf(row);
    const step = { ArrowDown: 1, ArrowUp: -1, Home: -at, End: rows.length - 1 - at }[event.key];
    if (step !== undefined) {
        const next = rows[Math.max(0, Math.min(rows.length - 1, at + step))];
        row.tabIndex = -1;
        next.tabIndex = 0;
        next.focus();
        next.scrollIntoView({ block: 'nearest' });
    } else if (event.key === 'Enter') {
        askWindow('showKept', Number(row.dataset.id));
    } else if (event.key === 'Delete') {
        askWindow('forgetKept', Number(row.dataset.id));
    } else {
        return;
    }
    event.preventDefault();
    event.stopPropagation();
}

// --- Saving as CSV -------------------------------------------------------------------------------------------

// A field as spreadsheets read it: quoted where it holds a quote, comma or line break, and never taken for a
// formula (a leading "=", "+", "-", "@", Tab, carriage return or NUL gets a "'" before it).
function csvField(value) {
    let text = String(value);
    if (/^[=+\-@\t\r\0]/.test(text))
        text = `'${text}`;
    return /[",\r\n]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

// The rows shown (or those given), in the order shown: UTF-8 with a byte-order mark and CRLF line ends, so that spreadsheet
// programs on Windows read the Chinese text as it is.
function csvText(shops = view.shown) {
    const lines = [['店铺名称', '信用等级', '信用级别', '信用', '商城', '链接'].join(',')];
    for (const shop of shops) {
        lines.push([shop.title, levelName(shop.level), shop.level || '', levelWords(shop.level),
                    shop.mall ? '是' : '否', shop.address].map(csvField).join(','));
    }
    return '\ufeff' + lines.join('\r\n') + '\r\n';
}

// The window asks where to save, names the file after the search, and says how the saving ended.
let exportedCount = 0;
function exportShops(shops) {
    exportedCount = shops.length;
    // A long list takes a moment to write: the page says so, and is drawn saying it, before it starts.
    say('正在准备 CSV……');
    requestAnimationFrame(() => setTimeout(() => askWindow('saveList', csvText(shops))));
}

// Rows taken together are offered apart from all the rows shown.
function exportCsv() {
    if (view.shown.length === 0) {
        say('没有可导出的店铺。');
        return;
    }
    const selected = selectedShown();
    if (selected.length < 2) {
        exportShops(view.shown);
        return;
    }
    const button = document.getElementById('export');
    const box = button.getBoundingClientRect();
    openMenu('导出 CSV', [{ words: `导出选中的 ${selected.length} 家`, run: () => exportShops(selected) },
                          { words: `导出显示的全部 ${view.shown.length} 家`, run: () => exportShops(view.shown) }],
             box.left, box.bottom, () => button.focus());
}

// --- What the window calls -----------------------------------------------------------------------------------

// The strip that says a search is under way, with the way to end it; gone with the next results.
function showSearching(searching) {
    document.getElementById('searching').hidden = !searching;
    document.body.classList.toggle('searching', searching);
}

function show(summary, note, shops, total) {
    showSearching(false);
    closeMenu(false);
    Object.assign(view, { shops, total, filter: '', sort: 'answer', kind: null, mallOnly: false, pagesLoading: false,
                          pagesDone: false, selected: new Set(), anchor: null, added: new Set(), rose: new Set(),
                          newOnly: false });
    showSearches(false);
    const since = document.getElementById('since');
    since.replaceChildren();
    since.hidden = true;
    document.getElementById('paging').hidden = true;
    document.getElementById('pages-note').replaceChildren();
    document.getElementById('pages-note').hidden = true;
    document.getElementById('filter').value = '';
    document.getElementById('sort').value = 'answer';
    document.getElementById('query').textContent = '';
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

// The service's common errors, by their code, in words of the page's own.
const ServiceErrors = {
    7: '调用次数已达上限，请稍后再试。',
    11: '应用权限不足。',
    12: '用户权限不足。',
    26: '缺少会话。',
    27: '会话无效。',
    28: '缺少应用密钥。',
    29: '应用密钥无效。',
};

// The service's own Chinese words where it gives them; else the page's words for a common code, with the service's
// English after them.
function serviceErrorWords(failure) {
    const own = fieldText(failure.sub_msg);
    if (/[\u4e00-\u9fff]/.test(own))
        return own;
    const english = own || fieldText(failure.msg);
    const known = ServiceErrors[Number.parseInt(fieldText(failure.code), 10)];
    return known ? `${known}${english === '' ? '' : `（${english}）`}` : english;
}

function writebody(text) {
    // The window limits how long a page call may take; a large list takes longer to draw than that, and is no failure.
    // A console message reaches the window while this call still runs.
    console.info('quendrix:drawing');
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
        show('搜索结果', `搜索服务未能完成查询：${serviceErrorWords(result.error_response)}`, [], 0);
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
        if (isShop(shop))
            listed.push(shopRecord(shop, listed.length));
    }
    const total = Number.parseInt(fieldText(response.total_results), 10);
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
    'closed-in-answer': status => `搜索服务 ${status.detail} 在回答中途关闭了连接。`,
    'http-status': status => `搜索服务 ${status.host} 回答了 ${status.detail}，没有给出结果。`,
    'redirect': status => `搜索服务 ${status.host} 回答了 ${status.detail}，要求转到别处，没有给出结果。`,
    'unreadable': status => `无法读取搜索服务 ${status.detail} 的回答。`,
    'no-payload': status => `搜索服务 ${status.detail} 的回答中没有完整的搜索结果。`,
    'no-shop-list': status => `搜索服务 ${status.detail} 的回答中没有店铺列表。`,
    'service-error': status => `搜索服务 ${status.detail} 未能完成查询：${serviceErrorWords(status)}`,
    'too-large': status => `搜索服务 ${status.detail} 的回答超过了 ${status.limitMiB} MiB 的上限。`,
    'head-too-large': status => `搜索服务 ${status.detail} 的回答头超过了 ${status.limitMiB} MiB 的上限。`,
    'out-of-time': status => `搜索服务 ${status.detail} 未能在 ${status.seconds} 秒内给出完整的回答。`,
    'bad-host': status => `设置 ApiHost 的值“${status.detail}”不是“主机”或“主机:端口”。`,
    'untrusted-host': status => `其他账户能够修改 ${status.detail}，应用密钥不会发往其中设置的 ApiHost。`,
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

function settingsButton() {
    const button = element('button', 'settings', '设置应用密钥…');
    button.type = 'button';
    button.addEventListener('click', () => askWindow('openSettings'));
    return button;
}

function showNote(note) {
    note.hidden = note.textContent === '';
}

// Over the page's foot, moving nothing; the rows scroll clear of it. An empty text takes it away.
function showNotice(text) {
    const notice = document.getElementById('notice');
    notice.textContent = text;
    notice.hidden = text === '';
    reserveFoot();
}

// Room under the last row for what lies over the page's foot (the notice, the loading strip), so that every row can
// be scrolled clear of it.
function reserveFoot() {
    const notice = document.getElementById('notice');
    const room = Math.max(notice.hidden ? 0 : notice.offsetHeight + 24, footHeight());
    document.body.style.paddingBottom = room === 0 ? '' : `${room}px`;
}

// The search the list answers: its keyword, its credit range in words, and whether it is for mall shops only.
function queryLine(status) {
    const keyword = fieldText(status.keyword);
    const range = [creditLevel(status.lowest), creditLevel(status.highest)].map(levelWords).join(' 至 ');
    return [`关键字：${keyword === '' ? '全部' : keyword}`, range, status.mallOnly === true ? '仅商城' : '']
        .filter(part => part !== '').join('，');
}

// How the saving of the list ended, as the window saw it.
function exportLine(status) {
    if (status.ok === true)
        return `已导出 ${exportedCount} 家店铺到 ${fieldText(status.path)}。`;
    return `未能导出：${fieldText(status.reason)}。`;
}

function writestatus(status) {
    if (status === null || typeof status !== 'object')
        return;
    const kind = String(status.kind ?? '');
    const note = document.getElementById('note');
    switch (kind) {
    case 'searching':
        showSearching(true);
        return;
    case 'cancelled':
        showSearching(false);
        say('搜索已取消。');
        return;
    case 'query':
        document.getElementById('query').textContent = queryLine(status);
        return;
    case 'message':
        say(fieldText(status.text));
        return;
    case 'exported':
        say(exportLine(status));
        return;
    case 'notice':
        showNotice(fieldText(status.text));
        return;
    case 'pages':
        showPages(status);
        return;
    case 'changes':
        showChanges(status);
        return;
    case 'kept':
        showKept(status);
        return;
    case 'history':
        showHistory(status);
        return;
    }
    // With no key set, the missing key says it all: the service's words about an invalid key would say it twice.
    const keyMissing = kind === 'app-key' && status.keySet === false;
    const sentence = FailureSentences[kind] ? FailureSentences[kind](status) : keyMissing ? '' : note.textContent;
    note.textContent = [sentence, settingsHint(status)].filter(text => text !== '').join('\n');
    if (status.settingsKey === 'AppKey')
        note.appendChild(settingsButton());
    showNote(note);
}

// --- Wiring --------------------------------------------------------------------------------------------------

document.addEventListener('DOMContentLoaded', () => {
    const filter = document.getElementById('filter');
    // However the tools or the kind toggles take the focus (Ctrl+F, Tab), they are not left under the sticky head.
    document.getElementById('tools').addEventListener('focusin', showTools);
    document.getElementById('kinds').addEventListener('focusin', showTools);
    filter.addEventListener('input', () => {
        view.filter = filter.value.trim().toLowerCase();
        applyView();
    });
    filter.addEventListener('keydown', event => {
        // Escape clears the filter (an empty one leaves Escape to the window, which cancels a search); Enter
        // filters, as typing did, and never reaches the window.
        if (event.key === 'Escape' && filter.value !== '') {
            clearFilter();
            event.preventDefault();
            event.stopPropagation();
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
    document.getElementById('copy-selected').addEventListener('click', copySelectedLinks);
    document.getElementById('cancel').addEventListener('click', () => askWindow('cancelSearch'));
    document.getElementById('paging-cancel').addEventListener('click', () => askWindow('stopLoading'));
    document.getElementById('load-next').addEventListener('click', () => view.pagesLoading || askWindow('loadNextPage'));
    document.getElementById('load-all').addEventListener('click', () => view.pagesLoading || askWindow('loadAllPages'));
    const list = document.getElementById('shops');
    list.addEventListener('keydown', listKey);
    list.addEventListener('contextmenu', rowContextMenu);
    list.addEventListener('mousedown', rowMouseDown);
    list.addEventListener('click', rowClick);
    const searches = document.getElementById('searches');
    searches.addEventListener('keydown', searchKey);
    searches.addEventListener('click', event => {
        const row = event.target.closest('.search');
        if (row)
            askWindow('showKept', Number(row.dataset.id));
    });
    list.addEventListener('focusin', event => {
        const row = event.target.closest('.shop');
        if (row && event.target === row && Number(row.dataset.position) !== view.current)
            moveTo(Number(row.dataset.position)); // a click on a row makes it the list's Tab stop
    });
    document.addEventListener('keydown', event => {
        if (event.ctrlKey && !event.altKey && event.key.toLowerCase() === 'f') {
            focusFilter();
            event.preventDefault();
        } else if (event.key === 'Escape' && document.getElementById('searching').hidden === false) {
            askWindow('cancelSearch');
            event.preventDefault();
        } else if (event.key === 'Escape' && document.getElementById('paging').hidden === false) {
            askWindow('stopLoading');
            event.preventDefault();
        }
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

function clearFilter() {
    const filter = document.getElementById('filter');
    filter.value = '';
    filter.dispatchEvent(new Event('input'));
}

// Scrolls back as far as needed for the tools' row (the filter, the sort, export) to stand below the sticky head.
function showTools() {
    const top = Math.max(0, document.getElementById('tools').offsetTop - headHeight());
    if (window.scrollY > top)
        window.scrollTo(0, top);
}

// Ctrl+F, from the page or from the window: the filter box, in view.
function focusFilter() {
    const filter = document.getElementById('filter');
    if (filter.offsetParent === null)
        return false;
    filter.focus({ preventScroll: true });
    filter.select();
    return true;
}
