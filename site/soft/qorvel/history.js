// The history in the page: what changed since the search a list is compared with, a kept list's line, and the list
// of the searches kept, which takes the shop list's place.
import { fieldText, number } from './credit.js';
import { askWindow, button, byId, element } from './page.js';
import { changesLine, historyLine, searchWords } from './sentences.js';
import { listMove, view } from './view.js';
import { moveTo } from './shoplist.js';
import { closeMenu } from './menus.js';
import { closeNoteEditor } from './marking.js';
import { refreshView } from './tools.js';
import { showMore } from './paging.js';

/** @param {unknown} value */
function positionsOf(value) {
    return new Set(Array.isArray(value) ? value.filter(Number.isInteger) : []);
}

/**
 * New shops carry a badge, those whose credit rose an arrow; the head says how many of each, and how many went.
 * @param {import('./sentences.js').Status} status
 */
export function showChanges(status) {
    view.added = positionsOf(status.added);
    view.rose = positionsOf(status.rose);
    view.commissionRose = positionsOf(status.commissionRose);
    if (status.fewerPages !== undefined)
        view.newOnly = false;
    const since = byId('since');
    since.textContent = changesLine(status, view.added.size, view.rose.size);
    since.hidden = false;
    refreshView(true);
}

/**
 * A list from the history, shown with no request: when it was kept, and the way to search again.
 * @param {import('./sentences.js').Status} status
 */
export function showKept(status) {
    view.pagesDone = true;
    showMore();
    const since = byId('since');
    since.textContent = `保存于 ${fieldText(status.when)} 的结果`;
    const again = button('retry', '重新搜索', () => askWindow('searchAgain'));
    since.appendChild(again);
    since.hidden = false;
    // Shown from the history, the focus goes on in the list (or to 重新搜索), never to the page body.
    if (document.hasFocus() && (document.activeElement === document.body || document.activeElement === null)) {
        if (view.shown.length > 0)
            moveTo(0);
        else
            again.focus();
    }
}

// The parts of the list's head and tools that the history hides, as they stood, to be shown again when it goes.
const ListParts = /** @type {const} */ (
    ['tools', 'figureTools', 'kinds', 'note', 'none', 'more', 'pagesNote', 'since']);
let hiddenBefore = null; // while the history is shown: which of ListParts were hidden, and the query line

export function isHistoryShown() {
    return hiddenBefore !== null;
}

/**
 * The history takes the list's place, which stays as it was underneath; the list's own tools go with it, and come
 * back with it.
 * @param {boolean} shown
 */
export function showSearches(shown) {
    byId('searches').hidden = !shown;
    byId('shops').hidden = shown;
    document.body.classList.toggle('history', shown);
    if (shown && hiddenBefore === null) {
        hiddenBefore = { parts: ListParts.map(name => byId(name).hidden), query: byId('query').textContent };
        for (const name of ListParts)
            byId(name).hidden = true;
        byId('query').textContent = '';
    } else if (!shown) {
        hiddenBefore = null;
    }
}

// Escape (or Ctrl+F) in the history: the list shown before comes back as it was, its Tab stop's row with the focus.
export function leaveHistory() {
    if (hiddenBefore === null)
        return false;
    const before = hiddenBefore;
    ListParts.forEach((name, at) => { byId(name).hidden = before.parts[at]; });
    byId('query').textContent = before.query;
    showSearches(false);
    askWindow('leaveHistory');
    refreshView(true);
    window.scrollTo(0, 0);
    if (view.shown.length > 0)
        moveTo(view.current);
    return true;
}

function searchRow(search, position, count) {
    const row = element('li', 'search');
    row.tabIndex = position === 0 ? 0 : -1;
    row.dataset.id = String(number(search.id));
    row.setAttribute('role', 'option');
    row.setAttribute('aria-setsize', String(count));
    row.setAttribute('aria-posinset', String(position + 1));
    const words = searchWords(search);
    row.appendChild(element('span', 'title', words[0]));
    row.appendChild(element('span', 'search-detail', words.slice(1).join(' · ')));
    row.setAttribute('aria-label', words.join('，'));
    return row;
}

/**
 * The searches kept, newest first: Enter or a click shows one, Delete forgets it.
 * @param {import('./sentences.js').Status} status
 */
export function showHistory(status) {
    closeMenu(false);
    closeNoteEditor();
    const searches = Array.isArray(status.searches) ? status.searches.filter(s => s !== null && typeof s === 'object')
                                                    : [];
    showSearches(true);
    byId('summary').textContent = historyLine(searches.length);
    byId('selection').textContent = '';
    const list = byId('searches');
    list.replaceChildren(...searches.map((search, position) => searchRow(search, position, searches.length)));
    window.scrollTo(0, 0);
    /** @type {HTMLElement | null} */ (list.firstChild)?.focus({ preventScroll: true });
}

/**
 * Keys on the searches kept move as they do in the shop list; Enter shows one, Delete forgets it.
 * @param {KeyboardEvent} event
 */
export function searchKey(event) {
    const row = /** @type {HTMLElement | null} */ (/** @type {HTMLElement} */ (event.target).closest('.search'));
    if (!row || event.altKey || event.ctrlKey || event.metaKey)
        return;
    const rows = /** @type {HTMLElement[]} */ ([...document.querySelectorAll('#searches > .search')]);
    const perPage = Math.max(1, Math.floor(window.innerHeight / Math.max(1, row.offsetHeight)) - 1);
    const to = listMove(event.key, rows.indexOf(row), rows.length, perPage);
    if (to !== undefined) {
        row.tabIndex = -1;
        rows[to].tabIndex = 0;
        rows[to].focus();
        rows[to].scrollIntoView({ block: 'nearest' });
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
