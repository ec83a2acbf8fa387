// Setting marks and notes from the list: by a row's keys and menu, on the selected rows at once, the note edited in
// place; each change is shown at once and handed to the window to keep.
import { NoName } from './credit.js';
import { MarkKinds, NoteLength, markOf, markSentence, noteFits, noteLength, notedMarks, setMark, shopIdentity,
         toggledMarks } from './marks.js';
import { askWindow, element, say } from './page.js';
import { selectedShown, view } from './view.js';
import { currentRow } from './shoplist.js';
import { refreshView } from './tools.js';

/**
 * The shops a change goes to: the selected rows shown where the shop is one of them, else the shop alone.
 * @param {import('./credit.js').Shop} shop
 */
function markTargets(shop) {
    const selected = selectedShown(view);
    return selected.length > 1 && view.selected.has(shop.index) ? selected : [shop];
}

/** @param {Array<[import('./credit.js').Shop, import('./marks.js').ShopMark]>} changes */
function keep(changes) {
    for (const [shop, mark] of changes)
        setMark(shopIdentity(shop), mark);
    askWindow('markShops', changes.map(([shop, mark]) => ({ shop: shopIdentity(shop), title: shop.title,
                                                             link: shop.address, ...mark })));
    refreshView(true);
}

/**
 * @param {import('./credit.js').Shop} shop
 * @param {import('./marks.js').MarkKind} kind
 */
export function toggleMark(shop, kind) {
    const changes = toggledMarks(markTargets(shop), kind, Date.now());
    keep(changes);
    say(markSentence(changes, kind));
}

/**
 * A row's key for a mark or the note; false for any other key.
 * @param {import('./credit.js').Shop} shop
 * @param {string} letter
 */
export function markKey(shop, letter) {
    const kind = Object.keys(MarkKinds).find(name => MarkKinds[name].key === letter);
    if (kind)
        toggleMark(shop, /** @type {import('./marks.js').MarkKind} */ (kind));
    else if (letter === 'n')
        editNote(shop);
    return kind !== undefined || letter === 'n';
}

// The note editor over a row: Enter keeps, Escape takes nothing; the focus goes back to the row either way.
let closeEditor = () => {};
export function closeNoteEditor() {
    closeEditor();
}

/** @param {import('./credit.js').Shop} shop */
export function editNote(shop) {
    const row = currentRow();
    if (!row)
        return;
    closeNoteEditor();
    const targets = markTargets(shop);
    const editor = /** @type {HTMLInputElement} */ (element('input', 'note-editor'));
    editor.type = 'text';
    editor.value = markOf(shop)?.note ?? '';
    editor.placeholder = `备注（最多 ${NoteLength} 字），Enter 保存，Esc 取消`;
    editor.setAttribute('aria-label', targets.length > 1 ? `${targets.length} 家店铺的备注`
                                                         : `备注：${shop.title || NoName}`);
    const box = row.getBoundingClientRect();
    editor.style.left = `${box.left + window.scrollX}px`;
    editor.style.top = `${box.top + window.scrollY}px`;
    editor.style.width = `${box.width}px`;
    let open = true; // taking the editor away blurs it: that blur keeps nothing
    const close = () => {
        open = false;
        closeEditor = () => {};
        editor.remove();
    };
    const done = (keepIt) => {
        if (keepIt && !noteFits(editor.value)) {
            say(`备注最多 ${NoteLength} 字，现在有 ${noteLength(editor.value)} 字，未保存。`);
            return;
        }
        close();
        if (keepIt && (targets.length > 1 || editor.value !== (markOf(shop)?.note ?? ''))) {
            keep(notedMarks(targets, editor.value, Date.now()));
            say(editor.value === '' ? '备注已删除。' : '备注已保存。');
        }
        currentRow()?.focus({ preventScroll: true });
    };
    editor.addEventListener('keydown', event => {
        if (event.key !== 'Enter' && event.key !== 'Escape')
            return;
        event.preventDefault();
        event.stopPropagation();
        done(event.key === 'Enter');
    });
    // A click elsewhere in the page keeps what was typed; the window losing the focus leaves the editor open.
    editor.addEventListener('blur', () => {
        if (open && document.hasFocus())
            done(true);
    });
    closeEditor = close;
    document.body.appendChild(editor);
    editor.focus();
}
