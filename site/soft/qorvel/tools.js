// The list's tools: the filter, the order, the kind and mall toggles with their counts, and the export.
import { CreditKinds, SymbolsPerKind, kindHint } from './credit.js';
import { csvText } from './csv.js';
import { askWindow, byId, element, filterBox, say } from './page.js';
import { countLine, followedCount, hiddenCount, hiddenLine, isNarrowed, selectedShown, shownShops, toggleCounts,
         view } from './view.js';
import { badge, drawRows, headHeight } from './shoplist.js';
import { openMenu } from './menus.js';
import { selectionChanged } from './selection.js';
import { showMore } from './paging.js';

function kindButton(label, hint, count, pressed, onClick, picture) {
    const node = element('button', 'toggle');
    node.setAttribute('type', 'button');
    node.title = hint;
    node.setAttribute('aria-pressed', String(pressed));
    node.setAttribute('aria-label', `${label}：${count} 家`);
    node.appendChild(picture ?? element('span', 'toggle-name', label));
    node.appendChild(element('span', 'toggle-count', String(count)));
    node.addEventListener('click', onClick);
    return node;
}

// The credit kinds of the shops shown, and their mall shops, each a toggle with its count.
function drawKinds() {
    const counts = toggleCounts(view);
    const kinds = byId('kinds');
    const buttons = CreditKinds.map((kind, index) => kindButton(kind.words, kindHint(index), counts.kinds[index],
                                                                view.kind === index, () => {
        view.kind = view.kind === index ? null : index;
        applyView();
    }, badge(index * SymbolsPerKind + 1, false)));
    buttons.push(kindButton('商城', '商城店铺', counts.malls, view.mallOnly, () => {
        view.mallOnly = !view.mallOnly;
        applyView();
    }));
    if (view.added.size > 0) {
        buttons.push(kindButton('只看新增', '只看上次没有的店铺', view.added.size, view.newOnly, () => {
            view.newOnly = !view.newOnly;
            applyView();
        }));
    }
    const followed = followedCount(view);
    if (followed > 0 || view.followOnly) {
        buttons.push(kindButton('只看关注', '只看标为 ★ 关注 的店铺', followed, view.followOnly, () => {
            view.followOnly = !view.followOnly;
            applyView();
        }));
    }
    const focused = [...kinds.children].indexOf(document.activeElement);
    kinds.replaceChildren(...buttons);
    if (focused >= 0)
        /** @type {HTMLElement} */ (kinds.children[focused]).focus();
}

/**
 * The shops shown, as the filter, the toggles and the order choose them; `keepCurrent`: the Tab stop stays on the
 * shop it was on where that shop is still shown.
 * @param {boolean} keepCurrent
 */
export function refreshView(keepCurrent) {
    const currentShop = keepCurrent ? view.shown[view.current] : undefined;
    view.shown = shownShops(view);
    // A shop no longer shown (marked 不再显示) leaves the Tab stop where it was, on the row now there.
    const still = currentShop ? view.shown.indexOf(currentShop) : 0;
    view.current = still >= 0 ? still : Math.max(0, Math.min(view.current, view.shown.length - 1));
    showCountLine();
    byId('none').hidden = !(isNarrowed(view) && view.shown.length === 0);
    showFigureHeads();
    drawKinds();
    drawRows(true);
    selectionChanged();
    showMore();
}

// The count line, and beside it how many shops the list leaves out as never to be shown again, with the way to show
// them.
export function showCountLine() {
    const hidden = hiddenCount(view);
    byId('summary').textContent = countLine(view, hidden);
    const line = hiddenLine(view, hidden);
    byId('hiddenText').textContent = line;
    byId('hiddenToggle').textContent = hidden > 0 ? '显示' : '隐藏';
    byId('hiddenNote').hidden = line === '';
}

export function toggleHidden() {
    view.showHidden = !view.showHidden;
    refreshView(true);
}

// Where the list has figures: the orders by them in the order box, and the columns' heads (shown once the window is
// wide), each of which orders the list by its figure, a second press the other way.
function showFigureHeads() {
    for (const option of /** @type {NodeListOf<HTMLOptionElement>} */ (document.querySelectorAll('#sort .figure')))
        option.hidden = !view.figures;
    byId('figureHeads').hidden = !view.figures || view.shops.length === 0;
    for (const head of /** @type {NodeListOf<HTMLElement>} */ (document.querySelectorAll('#figure-heads .figure'))) {
        const figure = head.dataset.figure;
        const sorted = view.sort === `${figure}-down` ? 'descending'
                     : view.sort === `${figure}-up` ? 'ascending' : 'none';
        head.setAttribute('aria-sort', sorted);
        head.setAttribute('aria-pressed', String(sorted !== 'none'));
    }
}

/** @param {string} figure */
export function sortByFigure(figure) {
    view.sort = view.sort === `${figure}-down` ? `${figure}-up` : `${figure}-down`;
    /** @type {HTMLSelectElement} */ (byId('sort')).value = view.sort;
    applyView();
}

export function applyView() {
    refreshView(false);
}

export function clearFilter() {
    const filter = filterBox();
    filter.value = '';
    filter.dispatchEvent(new Event('input'));
}

// Scrolls back as far as needed for the tools' row (the filter, the sort, export) to stand below the sticky head.
export function showTools() {
    const top = Math.max(0, byId('tools').offsetTop - headHeight());
    if (window.scrollY > top)
        window.scrollTo(0, top);
}

// Ctrl+F, from the page or from the window: the filter box, in view.
export function focusFilter() {
    const filter = filterBox();
    if (filter.offsetParent === null)
        return false;
    filter.focus({ preventScroll: true });
    filter.select();
    return true;
}

// The window asks where to save, names the file after the search, and says how the saving ended.
export let exportedCount = 0;
function exportShops(shops) {
    exportedCount = shops.length;
    // A long list takes a moment to write: the page says so, and is drawn saying it, before it starts.
    say('正在准备 CSV……');
    requestAnimationFrame(() => setTimeout(() => askWindow('saveList', csvText(shops))));
}

// Rows taken together are offered apart from all the rows shown.
export function exportCsv() {
    if (view.shown.length === 0) {
        say('没有可导出的店铺。');
        return;
    }
    const selected = selectedShown(view);
    if (selected.length < 2) {
        exportShops(view.shown);
        return;
    }
    const exportButton = byId('exportList');
    const box = exportButton.getBoundingClientRect();
    openMenu('导出 CSV', [{ words: `导出选中的 ${selected.length} 家`, run: () => exportShops(selected) },
                          { words: `导出显示的全部 ${view.shown.length} 家`, run: () => exportShops(view.shown) }],
             box.left, box.bottom, () => exportButton.focus());
}
