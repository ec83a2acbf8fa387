// Menus: a row's, and the export's; one open at a time, all of them from the keyboard too.
import { NoName } from './credit.js';
import { element } from './page.js';
import { selectedShown, view } from './view.js';
import { currentRow, markActions, openShop, shopActions } from './shoplist.js';
import { selectOnly } from './selection.js';
import { takenTogether } from './taken.js';

/**
 * An item of a menu: its words, the key that does the same where there is one, and whether it is on now.
 * @typedef {{ words: string, run: () => void, key?: string, checked?: boolean }} MenuItem
 */

// The open menu goes; with `giveBack`, the focus goes back where the menu was opened from.
let menuOpener = null;
/** @param {boolean} giveBack */
export function closeMenu(giveBack) {
    const menu = document.querySelector('.rowmenu');
    if (!menu)
        return;
    menu.classList.remove('rowmenu'); // taken once: its own focus leaving while it goes finds it no more
    menu.remove();
    if (giveBack)
        menuOpener?.();
}

/**
 * @param {HTMLElement} row
 * @param {number} x
 * @param {number} y
 */
export function openRowMenu(row, x, y) {
    const shop = view.shown[Number(row.dataset.position)];
    view.current = Number(row.dataset.position);
    const items = shop.address ? [{ words: '打开链接', run: () => openShop(shop) }] : [];
    if (view.selected.has(shop.index) && selectedShown(view).length > 1)
        items.push(...takenTogether());
    openMenu(shop.title || NoName, [...items, ...shopActions(shop), ...markActions(shop)], x, y,
             () => currentRow()?.focus({ preventScroll: true }));
}

/**
 * A menu of `items`, named `label`, at x, y in the view; choosing an item or Escape closes it and calls `opener` to
 * take the focus back.
 * @param {string} label
 * @param {MenuItem[]} items
 * @param {number} x
 * @param {number} y
 * @param {() => void} opener
 */
export function openMenu(label, items, x, y, opener) {
    closeMenu(false);
    menuOpener = opener;
    const menu = element('div', 'rowmenu');
    menu.setAttribute('role', 'menu');
    menu.setAttribute('aria-label', label);
    for (const item of items) {
        const entry = element('button', 'menuitem', item.words);
        entry.setAttribute('type', 'button');
        entry.tabIndex = -1;
        entry.setAttribute('role', item.checked === undefined ? 'menuitem' : 'menuitemcheckbox');
        if (item.checked !== undefined)
            entry.setAttribute('aria-checked', String(item.checked));
        if (item.key) {
            entry.setAttribute('aria-keyshortcuts', item.key);
            entry.appendChild(element('span', 'menukey', item.key));
        }
        entry.addEventListener('click', () => {
            closeMenu(true);
            item.run();
        });
        menu.appendChild(entry);
    }
    menu.addEventListener('keydown', event => {
        const entries = /** @type {HTMLElement[]} */ ([...menu.children]);
        const at = entries.indexOf(/** @type {HTMLElement} */ (document.activeElement));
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
        if (!menu.contains(/** @type {Node | null} */ (event.relatedTarget)))
            closeMenu(false);
    });
    document.body.appendChild(menu);
    const left = Math.min(x, window.innerWidth - menu.offsetWidth - 2);
    const top = Math.min(y, window.innerHeight - menu.offsetHeight - 2);
    menu.style.left = `${Math.max(0, left)}px`;
    menu.style.top = `${Math.max(0, top)}px`;
    /** @type {HTMLElement} */ (menu.firstChild).focus();
}

/** @param {MouseEvent} event */
export function rowContextMenu(event) {
    const row = /** @type {HTMLElement | null} */ (/** @type {HTMLElement} */ (event.target).closest('.shop'));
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
