// More pages of the search shown: the offer on the count line, the loading strip, the note of how it ended, and
// the rows appended.
import { hasFigures, number, shopsOf } from './credit.js';
import { askWindow, button, byId } from './page.js';
import { FinalReasons, loadingLine, pagesSentence } from './sentences.js';
import { view } from './view.js';
import { RowHeight, currentRow, drawRows, footHeight, moveTo } from './shoplist.js';
import { refreshView, showCountLine } from './tools.js';
import { settingsButton } from './results.js';

// The count line offers the rest of the search while the service found more than the list holds; while pages load,
// its buttons stay (one of them may have the focus) but do nothing.
export function showMore() {
    byId('more').hidden = view.pagesDone || view.total <= view.shops.length;
    for (const name of /** @type {const} */ (['loadNext', 'loadAll']))
        byId(name).setAttribute('aria-disabled', String(view.pagesLoading));
}

/**
 * The next page's new shops, after those listed: the filter, the order, the toggles, the row with the Tab stop
 * (where it stands on the screen, and its focus) and an open menu stay as they are. In the answer's order nothing on
 * the screen moves; in another order, rows that come before the Tab stop's push those above it up, not it down.
 * @param {unknown} text
 */
export function appendbody(text) {
    const result = JSON.parse(String(text ?? ''));
    const shops = result?.taobaoke_shops_get_response?.taobaoke_shops?.taobaoke_shop;
    if (!Array.isArray(shops))
        throw new TypeError('no list of shops');
    for (const shop of shopsOf(shops, view.shops.length)) {
        view.shops.push(shop);
        view.figures ||= hasFigures(shop);
    }
    const list = byId('shops');
    const hadFocus = list.contains(document.activeElement);
    const onScreen = list.offsetTop + view.current * RowHeight - window.scrollY;
    byId('tools').hidden = view.shops.length === 0;
    byId('kinds').hidden = view.shops.length === 0;
    refreshView(true);
    window.scrollTo(0, list.offsetTop + view.current * RowHeight - onScreen);
    drawRows();
    if (hadFocus)
        currentRow()?.focus({ preventScroll: true });
}

// The controls that load and stop pages; one of them pressed keeps the focus among them, never the page body.
function pagingControlHasFocus() {
    const controls = /** @type {const} */ (['more', 'paging', 'pagesNote']);
    return controls.some(name => byId(name).contains(document.activeElement));
}

// The focus lost with a control that went away goes to 载入下一页 where it is still offered, else to the list.
function keepPagingFocus() {
    const active = /** @type {HTMLElement | null} */ (document.activeElement);
    if (active && active !== document.body && active.offsetParent !== null)
        return;
    const next = byId('loadNext');
    if (next.offsetParent !== null)
        next.focus({ preventScroll: true });
    else
        moveTo(view.current);
}

// How far the page may scroll with the tools' row still whole below the sticky head.
function toolsTop() {
    return Math.max(0, byId('tools').offsetTop - byId('head').offsetHeight);
}

// Room under the last row for what lies over the page's foot (the notice, the loading strip), so that every row can
// be scrolled clear of it.
export function reserveFoot() {
    const notice = byId('notice');
    const room = Math.max(notice.hidden ? 0 : notice.offsetHeight + 24, footHeight());
    document.body.style.paddingBottom = room === 0 ? '' : `${room}px`;
}

/** @param {import('./sentences.js').Status} status */
export function showPages(status) {
    const hadFocus = pagingControlHasFocus();
    const list = byId('shops');
    const listTop = list.getBoundingClientRect().top;
    const toolsWhole = !byId('tools').hidden && window.scrollY <= toolsTop();
    const state = String(status.state ?? '');
    view.pagesLoading = state === 'loading';
    byId('paging').hidden = !view.pagesLoading;
    reserveFoot();
    if (view.pagesLoading) {
        byId('pagingText').textContent = loadingLine(status);
        const bar = /** @type {HTMLProgressElement} */ (byId('pagingProgress'));
        bar.max = Math.max(1, number(status.total));
        bar.value = number(status.listed);
    }
    // The count line follows what the service said last.
    if (typeof status.serviceTotal === 'number') {
        view.total = number(status.serviceTotal);
        showCountLine();
    }
    const note = byId('pagesNote');
    const reason = String(status.reason ?? '');
    const sentences = [];
    if (state === 'stopped') {
        view.pagesDone = FinalReasons.includes(reason);
        sentences.push(pagesSentence(status));
    }
    if (number(status.repeats) > 0 && !view.pagesLoading)
        sentences.push(`另有 ${number(status.repeats)} 家重复的店铺未列出。`);
    note.textContent = sentences.join(' ');
    if (reason === 'failed' || reason === 'page-failed') {
        note.appendChild(button('retry', '重试', () => askWindow('loadNextPage')));
        if (status.failure?.settingsKey === 'AppKey')
            note.appendChild(settingsButton());
    }
    note.hidden = note.textContent === '';
    showMore();
    // The head grew or shrank with the note: the rows stay where they were under the pointer, but tools that stood
    // whole below the head stay whole.
    const moved = list.getBoundingClientRect().top - listTop;
    if (moved !== 0)
        window.scrollBy(0, toolsWhole ? Math.min(moved, Math.max(0, toolsTop() - window.scrollY)) : moved);
    if (hadFocus)
        keepPagingFocus();
}
