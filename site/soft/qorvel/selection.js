// Rows taken together, by keys and clicks, and what is done with them; the rules are view.js's, this draws them.
import { byId, copy, say } from './page.js';
import * as rules from './view.js';
import { view } from './view.js';
import { moveTo } from './shoplist.js';

/**
 * @param {HTMLElement} row
 * @param {import('./credit.js').Shop} shop
 */
export function markSelected(row, shop) {
    const selected = view.selected.has(shop.index);
    row.classList.toggle('selected', selected);
    row.setAttribute('aria-selected', String(selected));
}

// The count line says how many rows are taken together, and how many of them the filter leaves in view.
export function selectionChanged() {
    for (const row of /** @type {NodeListOf<HTMLElement>} */ (document.querySelectorAll('#shops > .shop')))
        markSelected(row, view.shown[Number(row.dataset.position)]);
    byId('selection').textContent = rules.selectionLine(view);
    const single = rules.selectedShown(view).length < 2;
    for (const name of /** @type {const} */ (['copySelected', 'copyNames', 'copyTable']))
        byId(name).hidden = single;
}

/** @param {number} position */
export function selectOnly(position) {
    rules.selectOnly(view, position);
    selectionChanged();
}

/**
 * @param {number} position
 * @param {number} [start]
 */
export function selectRange(position, start = position) {
    rules.selectRange(view, position, start);
    selectionChanged();
}

/** @param {number} position */
export function toggleSelected(position) {
    rules.toggleSelected(view, position);
    selectionChanged();
}

export function selectAll() {
    rules.selectAll(view);
    selectionChanged();
}

export function clearSelection() {
    rules.clearSelection(view);
    selectionChanged();
}

// The links of the selected rows shown, one a line; rows without a link have none to give, and the message says how
// many.
export function copySelectedLinks() {
    const selected = rules.selectedShown(view);
    const links = selected.map(shop => shop.address).filter(Boolean);
    if (links.length === 0) {
        say('选中的店铺没有链接。');
        return;
    }
    const without = selected.length - links.length;
    copy(links.join('\n'), without === 0 ? '选中的链接' : ` ${links.length} 家的链接（${without} 家没有链接）`);
}

// Ctrl+C: the selected rows' links where rows are taken together, else the current row's.
export function copyLinks(shop) {
    if (rules.selectedShown(view).length > 1)
        copySelectedLinks();
    else
        copy(shop.address, '链接');
}

/**
 * A row reached by a move from `from`: the move takes the selection with it, Shift stretches it, Ctrl leaves it.
 * @param {KeyboardEvent | MouseEvent} event
 * @param {number} from
 */
export function selectByMove(event, from) {
    if (event.shiftKey)
        selectRange(view.current, from);
    else if (!event.ctrlKey)
        selectOnly(view.current);
}

/**
 * A click on a row: Ctrl takes it in or out, Shift takes the rows up to it; a plain click takes it alone.
 * @param {MouseEvent} event
 */
export function rowClick(event) {
    const target = /** @type {HTMLElement} */ (event.target);
    const row = /** @type {HTMLElement | null} */ (target.closest('.shop'));
    if (!row || target.closest('button'))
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

/**
 * Shift and Ctrl with a press take rows, never the page's text.
 * @param {MouseEvent} event
 */
export function rowMouseDown(event) {
    if ((event.shiftKey || event.ctrlKey) && /** @type {HTMLElement} */ (event.target).closest('.shop'))
        event.preventDefault();
}
