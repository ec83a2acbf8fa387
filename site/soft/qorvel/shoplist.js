// The shop list: a virtual list that draws only the rows in view, one Tab stop that the keys move through, and each
// row's name, badge, tags and buttons.
import { NoName, commissionText, countOf, countText, figureWords, kindOf, levelWords } from './credit.js';
import { byId, copy, element } from './page.js';
import { listMove, selectedShown, view } from './view.js';
import { copyLinks, markSelected, selectAll, selectByMove, toggleSelected } from './selection.js';
import { showTools } from './tools.js';
import { MarkKinds, markOf, noteText } from './marks.js';
import { editNote, markKey, toggleMark } from './marking.js';

export const RowHeight = 23; // a row's 22 pixels and its border: the list draws only the rows in view

/**
 * @param {number} level
 * @param {boolean} [withTitle]
 */
export function badge(level, withTitle = true) {
    if (!level)
        return element('span', 'badge', '');
    const node = element('span', `badge kind${kindOf(level)} count${countOf(level)}`);
    if (withTitle)
        node.title = levelWords(level);
    node.setAttribute('role', 'img');
    node.setAttribute('aria-label', levelWords(level));
    return node;
}

function rowButton(label, spoken, action) {
    const node = element('button', 'copy', label);
    node.setAttribute('type', 'button');
    node.tabIndex = -1; // reached with Right and Left from the row, or from its menu
    node.setAttribute('aria-label', spoken);
    node.addEventListener('click', event => {
        event.stopPropagation();
        action();
    });
    return node;
}

/**
 * What can be done with a shop: its row's buttons and its context menu offer the same.
 * @param {import('./credit.js').Shop} shop
 */
export function shopActions(shop) {
    const actions = [];
    if (shop.address) {
        actions.push({ label: '链接', words: '复制链接', run: () => copy(shop.address, '链接') });
    }
    actions.push({ label: '店名', words: '复制店名', run: () => copy(shop.title, '店名') });
    return actions;
}

/**
 * The marks and the note, as a row's menu offers them, each with its key.
 * @param {import('./credit.js').Shop} shop
 * @returns {import('./menus.js').MenuItem[]}
 */
export function markActions(shop) {
    const mark = markOf(shop);
    /** @type {import('./menus.js').MenuItem[]} */
    const items = Object.entries(MarkKinds).map(([kind, named]) => ({
        words: named.words, key: named.key.toUpperCase(), checked: mark?.mark === kind,
        run: () => toggleMark(shop, /** @type {import('./marks.js').MarkKind} */ (kind)),
    }));
    items.push({ words: mark?.note ? '编辑备注…' : '添加备注…', key: 'N', run: () => editNote(shop) });
    return items;
}

// The mark before the name, the note after it: both as text, whatever they hold.
function markCell(row, mark) {
    if (mark?.mark) {
        const node = element('span', `mark ${mark.mark}`, MarkKinds[mark.mark].symbol);
        node.title = MarkKinds[mark.mark].words;
        node.setAttribute('aria-hidden', 'true');
        row.appendChild(node);
    }
}

function noteCell(row, mark) {
    if (!mark?.note)
        return;
    const node = element('span', 'shop-note', noteText(mark.note));
    node.title = mark.note;
    node.setAttribute('aria-hidden', 'true');
    row.classList.add('noted');
    row.appendChild(node);
}

export function openShop(shop) {
    const link = /** @type {HTMLElement | null} */ (
        document.querySelector(`#shops .shop[data-index="${shop.index}"] a.title`));
    if (link)
        link.click();
}

// The seller and the figures, in columns of their own: a figure that makes no sense stands as "—".
function figureCells(shop) {
    const cells = element('span', 'figures');
    cells.setAttribute('aria-hidden', 'true'); // the row's name says them
    const cell = (className, text, name) => {
        const node = element('span', className, text);
        node.title = `${name}：${text}`;
        cells.appendChild(node);
    };
    cell('nick', shop.nick, '掌柜');
    cell('figure', commissionText(shop.commission), '佣金比率');
    // A rate that rose since the search compared with carries the mark.
    if (view.commissionRose.has(shop.index))
        cells.lastElementChild.classList.add('rate-rose');
    cell('figure', countText(shop.promotions), '累计推广量');
    cell('figure', countText(shop.items), '商品数');
    return cells;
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
    const mark = markOf(shop);
    markCell(row, mark);
    const title = shop.title || NoName;
    // A screen reader hears the row once, as name, credit and mall; its buttons say their own names when reached.
    const change = view.added.has(shop.index) ? '新增' : view.rose.has(shop.index) ? '信用升级' : '';
    const figures = view.figures ? figureWords(shop) : [];
    if (view.commissionRose.has(shop.index))
        figures.push('佣金上调');
    const noted = [mark?.mark ? MarkKinds[mark.mark].spoken : '', mark?.note ? `备注：${mark.note}` : ''];
    row.setAttribute('aria-label', [title, levelWords(shop.level), shop.mall ? '商城' : '', ...figures, change,
                                    ...noted].filter(Boolean).join('，'));
    let name;
    if (shop.address) {
        const link = /** @type {HTMLAnchorElement} */ (element('a', 'title', title));
        link.href = shop.address;
        link.target = '_blank'; // the window hands web addresses to the desktop's browser
        link.rel = 'noopener noreferrer';
        link.tabIndex = -1; // Enter on the row opens it
        name = link;
    } else {
        name = element('span', 'title', title);
    }
    name.title = title;
    row.appendChild(name);
    noteCell(row, mark);
    if (shop.mall)
        row.appendChild(element('span', 'mall', '商城'));
    if (view.added.has(shop.index))
        row.appendChild(element('span', 'new', '新'));
    else if (view.rose.has(shop.index))
        row.appendChild(element('span', 'rose', '↑'));
    if (view.figures)
        row.appendChild(figureCells(shop));
    const actions = element('span', 'actions');
    for (const action of shopActions(shop))
        actions.appendChild(rowButton(action.label, `${action.words}：${title}`, action.run));
    row.appendChild(actions);
    return row;
}

export function headHeight() {
    return byId('head').offsetHeight;
}

// The height of what lies over the page's foot and stays (the loading strip): rows are kept in view above it.
export function footHeight() {
    const paging = byId('paging');
    return paging.hidden ? 0 : Math.ceil(paging.getBoundingClientRect().height);
}

/**
 * Draws the rows in view, and a few around them; the list's height holds the place of all the others. Rows still in
 * view stay as they are (a move from row to row makes nothing new); `rebuild` draws them all afresh, for a list
 * whose order or contents changed.
 */
export function drawRows(rebuild = false) {
    const list = byId('shops');
    list.style.height = `${view.shown.length * RowHeight}px`;
    const top = window.scrollY - list.offsetTop;
    const first = Math.max(0, Math.floor(top / RowHeight) - 5);
    const last = Math.min(view.shown.length, Math.ceil((top + window.innerHeight) / RowHeight) + 5);
    const hadFocus = list.contains(document.activeElement);
    if (rebuild)
        list.replaceChildren();
    const kept = new Map();
    for (const row of /** @type {HTMLElement[]} */ ([...list.children])) {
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

/** @returns {HTMLElement | null} */
export function currentRow() {
    return document.querySelector(`#shops > .shop[data-position="${view.current}"]`);
}

/**
 * Moves the list's Tab stop to a position, keeps that row in view below the sticky head, and focuses it.
 * @param {number} position
 */
export function moveTo(position) {
    if (view.shown.length === 0)
        return;
    view.current = Math.max(0, Math.min(view.shown.length - 1, position));
    const list = byId('shops');
    const rowTop = list.offsetTop + view.current * RowHeight;
    const viewTop = window.scrollY + headHeight();
    if (rowTop < viewTop)
        window.scrollTo(0, rowTop - headHeight());
    else if (rowTop + RowHeight > window.scrollY + window.innerHeight - footHeight())
        window.scrollTo(0, rowTop + RowHeight - window.innerHeight + footHeight());
    drawRows();
    currentRow()?.focus({ preventScroll: true });
}

export function rowsPerPage() {
    return Math.max(1, Math.floor((window.innerHeight - headHeight() - footHeight()) / RowHeight) - 1);
}

/**
 * Keys on a row, or on one of its buttons: the list is one Tab stop that the arrows move through.
 * @param {KeyboardEvent} event
 */
export function listKey(event) {
    const target = /** @type {HTMLElement} */ (event.target);
    const row = /** @type {HTMLElement | null} */ (target.closest('.shop'));
    if (!row || event.altKey || event.metaKey)
        return;
    const onRow = target === row;
    const shop = view.shown[Number(row.dataset.position)];
    const buttons = /** @type {HTMLElement[]} */ ([...row.querySelectorAll('.actions button')]);
    const to = onRow ? listMove(event.key, view.current, view.shown.length, rowsPerPage()) : undefined;
    const letter = event.key.toLowerCase();
    let handled = true;
    if (to !== undefined) {
        const from = view.current;
        moveTo(to);
        if (event.key === 'Home')
            showTools(); // the top of the list is the top of the page, its tools with it
        selectByMove(event, from);
    } else if (event.ctrlKey && onRow && letter === 'a') {
        selectAll();
    } else if (event.ctrlKey && onRow && event.key === ' ') {
        toggleSelected(view.current);
    } else if (event.ctrlKey) {
        handled = letter === 'c' && onRow && (shop.address !== '' || selectedShown(view).length > 1);
        if (handled)
            copyLinks(shop);
    } else if (onRow && event.key === 'Enter') {
        openShop(shop);
    } else if (onRow && !event.shiftKey && markKey(shop, letter)) {
        // S, D, X set a mark or take it off; N edits the note
    } else if (event.key === 'ArrowRight') {
        const next = onRow ? buttons[0] : buttons[buttons.indexOf(target) + 1];
        next?.focus();
    } else if (event.key === 'ArrowLeft' && !onRow) {
        const before = buttons[buttons.indexOf(target) - 1];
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
