// The result text the window hands over (writebody), and what the page shows of it: the list, or why there is none.
import { fieldText, shopsOf } from './credit.js';
import { askWindow, button, byId, filterBox } from './page.js';
import { serviceErrorWords } from './sentences.js';
import { resetView } from './view.js';
import { closeMenu } from './menus.js';
import { moveTo } from './shoplist.js';
import { applyView } from './tools.js';
import { showSearches } from './history.js';
import { closeNoteEditor } from './marking.js';

// The strip that says a search is under way, with the way to end it; gone with the next results.
/** @param {boolean} searching */
export function showSearching(searching) {
    byId('searching').hidden = !searching;
    document.body.classList.toggle('searching', searching);
}

export function settingsButton() {
    return button('settings', '设置应用密钥…', () => askWindow('openSettings'));
}

/**
 * @param {string} summary the count line where there is no list
 * @param {string} note
 * @param {import('./credit.js').Shop[]} shops
 * @param {number} total
 */
function show(summary, note, shops, total) {
    showSearching(false);
    closeMenu(false);
    closeNoteEditor();
    resetView(shops, total);
    showSearches(false);
    const since = byId('since');
    since.replaceChildren();
    since.hidden = true;
    byId('paging').hidden = true;
    byId('pagesNote').replaceChildren();
    byId('pagesNote').hidden = true;
    filterBox().value = '';
    /** @type {HTMLSelectElement} */ (byId('sort')).value = 'answer';
    byId('query').textContent = '';
    const noteNode = byId('note');
    noteNode.textContent = note;
    noteNode.hidden = note === '';
    byId('tools').hidden = shops.length === 0;
    byId('kinds').hidden = shops.length === 0;
    applyView();
    if (shops.length === 0)
        byId('summary').textContent = summary;
    window.scrollTo(0, 0);
    // The control that had the focus went with the list it was in (a kept search, 重新搜索): the new list takes it.
    if (document.hasFocus() && document.activeElement === document.body && shops.length > 0)
        moveTo(0);
}

function unreadable() {
    show('搜索结果', '无法读取搜索结果。', [], 0);
}

/** @param {unknown} text */
export function writebody(text) {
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
        result = JSON.parse(String(text));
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
    const listed = shopsOf(shops);
    const total = Number.parseInt(fieldText(response.total_results), 10);
    show('共找到 0 家店铺', listed.length === 0 ? '没有找到符合条件的店铺。' : '', listed,
         Number.isFinite(total) ? total : listed.length);
}
