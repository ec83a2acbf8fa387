// Marks and notes on shops, as rules and as the page's one copy of them: they belong to a shop, not to a search,
// and the window keeps them in the history by the shop's identity. Nothing here touches the document.

/**
 * @typedef {'following' | 'done' | 'hidden'} MarkKind
 * @typedef {{ mark: MarkKind | '', note: string, when: number }} ShopMark
 */

/** The marks a shop can carry, each with its key on a row and its words. */
export const MarkKinds = /** @type {const} */ ({
    following: { key: 's', symbol: '★', words: '★ 关注', spoken: '关注' },
    done: { key: 'd', symbol: '✓', words: '✓ 已处理', spoken: '已处理' },
    hidden: { key: 'x', symbol: '✕', words: '✕ 不再显示', spoken: '不再显示' },
});
export const NoteLength = 500; // characters as a person counts them

/**
 * The shop as the marks know it: its link; without one, its seller; else its name.
 * @param {import('./credit.js').Shop} shop
 */
export function shopIdentity(shop) {
    return shop.address !== '' ? shop.address : shop.nick !== '' ? `seller:${shop.nick}` : `name:${shop.title}`;
}

/** @type {Map<string, ShopMark>} the marks known, by identity */
export const marks = new Map();
let hiddenMarks = 0; // how many of them are "hidden": none, and no list needs to be looked through for them
// Each change of the marks counts one on: a shop looks its mark up once for each, however often the list asks.
let version = 1;
// The fingerprints of the identities marked (a superset, as a mark taken off leaves its own): a shop whose
// fingerprint is not among them carries no mark, known without hashing its whole link, a new string with each list.
const fingerprints = new Set();

/**
 * An identity's length and eight of its characters, spread over it: links of one service differ in their middles.
 * @param {string} text
 */
function fingerprint(text) {
    let print = text.length;
    for (let step = 1; step < 9; ++step)
        print = (Math.imul(print, 31) + text.charCodeAt(Math.floor(text.length * step / 9))) | 0;
    return print;
}

/** @param {MarkKind | ''} mark */
function isKind(mark) {
    return mark === '' || Object.hasOwn(MarkKinds, mark);
}

/**
 * Sets a shop's mark and note; a shop with neither is no longer marked.
 * @param {string} identity
 * @param {ShopMark} mark
 */
export function setMark(identity, mark) {
    ++version;
    if (marks.get(identity)?.mark === 'hidden')
        --hiddenMarks;
    if (mark.mark === '' && mark.note === '') {
        marks.delete(identity);
        return;
    }
    marks.set(identity, mark);
    fingerprints.add(fingerprint(identity));
    if (mark.mark === 'hidden')
        ++hiddenMarks;
}

/**
 * The marks as the window tells them: every one kept, in place of those known. A mark that reads as none is left
 * out.
 * @param {unknown} told
 */
export function takeMarks(told) {
    ++version;
    marks.clear();
    fingerprints.clear();
    hiddenMarks = 0;
    for (const entry of Array.isArray(told) ? told : []) {
        if (entry === null || typeof entry !== 'object' || typeof entry.shop !== 'string')
            continue;
        const mark = typeof entry.mark === 'string' ? entry.mark : '';
        const note = typeof entry.note === 'string' ? entry.note : '';
        if (isKind(mark) && noteFits(note))
            setMark(entry.shop, { mark, note, when: Number(entry.when) || 0 });
    }
}

/** @param {import('./credit.js').Shop} shop */
export function markOf(shop) {
    if (marks.size === 0)
        return undefined;
    if (shop.markVersion !== version) {
        const identity = (shop.identity ??= shopIdentity(shop));
        shop.mark = fingerprints.has(fingerprint(identity)) ? marks.get(identity) : undefined;
        shop.markVersion = version;
    }
    return shop.mark;
}

/** @param {import('./credit.js').Shop} shop */
export function isHidden(shop) {
    return hiddenMarks > 0 && markOf(shop)?.mark === 'hidden';
}

export function anyHidden() {
    return hiddenMarks > 0;
}

/** @param {string} note */
export function noteLength(note) {
    return [...note].length;
}

/** @param {string} note */
export function noteFits(note) {
    return noteLength(note) <= NoteLength;
}

/**
 * A note as a row shows it, on one line: a control character stands as its picture ("␉"), never as what it does.
 * @param {string} note
 */
export function noteText(note) {
    return note.replace(/[\u0000-\u001f\u007f]/g, c => String.fromCodePoint(c === '\u007f' ? 0x2421 : 0x2400 + c.codePointAt(0)));
}

/**
 * What a mark's key does to the shops it is given: it takes the mark off where every one of them carries it, else
 * sets it on all. The new marks, by shop, with the notes as they were.
 * @param {import('./credit.js').Shop[]} shops
 * @param {MarkKind} kind
 * @param {number} now
 * @returns {Array<[import('./credit.js').Shop, ShopMark]>}
 */
export function toggledMarks(shops, kind, now) {
    const off = shops.every(shop => markOf(shop)?.mark === kind);
    return shops.map(shop => [shop, { mark: off ? '' : kind, note: markOf(shop)?.note ?? '', when: now }]);
}

/**
 * The same note on each shop given, their marks as they were.
 * @param {import('./credit.js').Shop[]} shops
 * @param {string} note
 * @param {number} now
 * @returns {Array<[import('./credit.js').Shop, ShopMark]>}
 */
export function notedMarks(shops, note, now) {
    return shops.map(shop => [shop, { mark: markOf(shop)?.mark ?? '', note, when: now }]);
}

/**
 * A mark and a note in words, for a row's spoken name, the CSV and the table copied.
 * @param {import('./credit.js').Shop} shop
 */
export function markWords(shop) {
    const mark = markOf(shop)?.mark;
    return mark ? MarkKinds[mark].words : '';
}

/**
 * What a mark's key did, in a sentence.
 * @param {Array<[import('./credit.js').Shop, ShopMark]>} changes
 * @param {MarkKind} kind
 */
export function markSentence(changes, kind) {
    const words = MarkKinds[kind].words;
    const off = changes.length > 0 && changes[0][1].mark === '';
    if (changes.length === 1) {
        const title = changes[0][0].title || '（无店名）';
        return off ? `已取消“${title}”的${words}。` : `已将“${title}”设为${words}。`;
    }
    return off ? `已取消 ${changes.length} 家的${words}。` : `已将 ${changes.length} 家设为${words}。`;
}
