// The results page of Quendrix. The window calls writebody(text) with the JSON result of the shop query
// (taobao.taobaoke.shops.get), appendbody(text) with a later page's new shops, and writestatus(status) to say that a
// search is under way, was cancelled, why it found nothing, how loading stands, and what the history holds;
// everything from them is shown as text, never as markup. The list can be narrowed, sorted, copied from and saved as
// CSV without another query, all of it from the keyboard too. This module wires the page's modules to the document.
import { csvText } from './csv.js';
import { askWindow, askWindowOnceConnected, byId, filterBox } from './page.js';
import { selectedShown, view } from './view.js';
import { currentRow, drawRows, listKey, moveTo, rowsPerPage } from './shoplist.js';
import { clearSelection, rowClick, rowMouseDown, selectOnly, selectRange } from './selection.js';
import { closeMenu, openRowMenu, rowContextMenu } from './menus.js';
import { applyView, clearFilter, exportCsv, focusFilter, showTools, sortByFigure, toggleHidden } from './tools.js';
import { appendbody } from './paging.js';
import { isHistoryShown, leaveHistory, searchKey } from './history.js';
import { writebody } from './results.js';
import { writestatus } from './status.js';
import { wireFigureInputs } from './figures.js';
import { copySelectedLinks } from './selection.js';
import { copyNamesAndLinks, copyTable } from './taken.js';
import { marks } from './marks.js';

// The window's three calls and Ctrl+F are the page's globals, as any page of this address offers them.
Object.assign(window, { writebody, appendbody, writestatus, focusFilter });
// The list's state and moves, for the window's own tests to drive and read the page as a person would.
Object.assign(window, {
    view, marks, moveTo, currentRow, rowsPerPage, drawRows, closeMenu, openRowMenu,
    selectOnly, selectRange, selectedShown: () => selectedShown(view), csvText: (shops = view.shown) => csvText(shops),
});

function wireTools() {
    const filter = filterBox();
    // However the tools or the kind toggles take the focus (Ctrl+F, Tab), they are not left under the sticky head.
    byId('tools').addEventListener('focusin', showTools);
    byId('kinds').addEventListener('focusin', showTools);
    filter.addEventListener('input', () => {
        view.filter = filter.value.trim().toLowerCase();
        applyView();
    });
    // Enter filters, as typing did, and never reaches the window.
    filter.addEventListener('keydown', event => {
        if (event.key === 'Enter')
            event.preventDefault();
    });
    const sort = /** @type {HTMLSelectElement} */ (byId('sort'));
    sort.addEventListener('change', () => {
        view.sort = sort.value;
        applyView();
    });
    byId('exportList').addEventListener('click', exportCsv);
    byId('figureHeads').addEventListener('click', event => {
        const head = /** @type {HTMLElement} */ (event.target).closest('.figure');
        if (head instanceof HTMLElement)
            sortByFigure(head.dataset.figure);
    });
    byId('copySelected').addEventListener('click', copySelectedLinks);
    byId('copyNames').addEventListener('click', copyNamesAndLinks);
    byId('copyTable').addEventListener('click', copyTable);
    byId('hiddenToggle').addEventListener('click', toggleHidden);
}

function wireRequests() {
    byId('cancel').addEventListener('click', () => askWindow('cancelSearch'));
    byId('pagingCancel').addEventListener('click', () => askWindow('stopLoading'));
    byId('loadNext').addEventListener('click', () => view.pagesLoading || askWindow('loadNextPage'));
    byId('loadAll').addEventListener('click', () => view.pagesLoading || askWindow('loadAllPages'));
}

function wireLists() {
    const list = byId('shops');
    list.addEventListener('keydown', listKey);
    list.addEventListener('contextmenu', rowContextMenu);
    list.addEventListener('mousedown', rowMouseDown);
    list.addEventListener('click', rowClick);
    list.addEventListener('focusin', event => {
        const row = /** @type {HTMLElement | null} */ (/** @type {HTMLElement} */ (event.target).closest('.shop'));
        if (row && event.target === row && Number(row.dataset.position) !== view.current)
            moveTo(Number(row.dataset.position)); // a click on a row makes it the list's Tab stop
    });
    const searches = byId('searches');
    searches.addEventListener('keydown', searchKey);
    searches.addEventListener('click', event => {
        const row = /** @type {HTMLElement | null} */ (/** @type {HTMLElement} */ (event.target).closest('.search'));
        if (row)
            askWindow('showKept', Number(row.dataset.id));
    });
}

// Escape takes back one thing at a time, in the same order wherever the focus is in the page: the selection, the
// filter, the loading, the search, the history shown; false where there is none (the window may have one).
function escape() {
    if (view.selected.size > 0 && !isHistoryShown())
        clearSelection();
    else if (filterBox().value !== '' && !isHistoryShown())
        clearFilter();
    else if (!byId('paging').hidden)
        askWindow('stopLoading');
    else if (!byId('searching').hidden)
        askWindow('cancelSearch');
    else
        return leaveHistory();
    return true;
}

function wirePageKeys() {
    document.addEventListener('keydown', event => {
        if (event.ctrlKey && !event.altKey && event.key.toLowerCase() === 'f') {
            leaveHistory();
            focusFilter();
            event.preventDefault();
        } else if (event.key === 'Escape' && escape()) {
            event.preventDefault();
            event.stopPropagation();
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
}

// Modules run once the document is parsed: its elements are there.
wireTools();
wireFigureInputs();
wireRequests();
wireLists();
wirePageKeys();
// The shops' marks are the window's to keep: the page asks for them once it can.
askWindowOnceConnected('sendMarks');
