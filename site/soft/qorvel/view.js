// What the page shows, as state and as pure functions of it: one state for the shop list, reset in one place, and
// what the filter, the toggles, the order and the selection make of it. Nothing here touches the document.
import { CreditKinds, hasFigures, kindOf } from './credit.js';
import { anyHidden, isHidden, markOf } from './marks.js';

/**
 * The shop list's state.
 * @typedef {object} ShopView
 * @property {import('./credit.js').Shop[]} shops every shop of the answer and of the pages loaded after it
 * @property {number} total how many the service said it found, last
 * @property {import('./credit.js').Shop[]} shown the shops that pass the filter and toggles, in the order chosen
 * @property {string} filter the filter's words, folded to lower case
 * @property {string} sort the order's name: 'answer' or one of Orders
 * @property {number | null} kind a kind index that the list is narrowed to
 * @property {boolean} mallOnly
 * @property {number} current the position in `shown` of the row that the list's one Tab stop is on
 * @property {Set<number>} selected the indexes of the shops selected, shown or not
 * @property {number | null} anchor the index of the shop a range of rows is taken from (Shift)
 * @property {Set<number>} added the indexes of the shops the search compared with did not list
 * @property {Set<number>} rose those whose credit rose since
 * @property {Set<number>} commissionRose those whose commission rate rose since
 * @property {boolean} newOnly only the added shops are shown
 * @property {boolean} followOnly only the shops marked ★ 关注 are shown
 * @property {boolean} showHidden the shops marked ✕ 不再显示 are shown too
 * @property {boolean} pagesLoading more pages are being loaded
 * @property {boolean} pagesDone no more pages are to be had
 * @property {boolean} figures the list has the service's figures of its shops, shown in columns
 */

/** @returns {ShopView} */
export function freshView(shops = [], total = 0) {
    return { shops, total, shown: shops, filter: '', sort: 'answer', kind: null, mallOnly: false, current: 0,
             selected: new Set(), anchor: null, added: new Set(), rose: new Set(), commissionRose: new Set(),
             newOnly: false, followOnly: false, showHidden: false, pagesLoading: false, pagesDone: false, figures: shops.some(hasFigures) };
}

/** The one shop list state; a new list (or the searches kept) resets it, through resetView only. */
export const view = freshView();

/**
 * @param {import('./credit.js').Shop[]} shops
 * @param {number} total
 */
export function resetView(shops, total) {
    Object.assign(view, freshView(shops, total));
}

/**
 * The filter's words: a commission at least N percent ("佣金≥5", "佣金>=5.5%"), words to leave out ("-二手"), and the
 * rest, which a name must hold.
 * @param {string} filter folded to lower case
 */
export function filterTerms(filter) {
    const terms = { text: [], without: [], commissionFrom: null };
    for (const word of filter.split(/\s+/).filter(Boolean)) {
        const commission = /^佣金(?:≥|>=|>)(\d+(?:\.\d+)?)%?$/.exec(word);
        if (commission)
            terms.commissionFrom = Math.round(Number(commission[1]) * 100);
        else if (word.length > 1 && word.startsWith('-'))
            terms.without.push(word.slice(1));
        else
            terms.text.push(word);
    }
    return terms;
}

// Titles are folded to lower case when first filtered, not when a huge answer arrives; the filter's terms are read
// once for each filter typed.
let termsOf = { filter: '', terms: filterTerms('') };
export function passesFilter(state, shop) {
    if (state.filter === '')
        return true;
    if (termsOf.filter !== state.filter)
        termsOf = { filter: state.filter, terms: filterTerms(state.filter) };
    const { text, without, commissionFrom } = termsOf.terms;
    const folded = (shop.folded ??= shop.title.toLowerCase());
    return text.every(word => folded.includes(word)) && !without.some(word => folded.includes(word)) &&
           (commissionFrom === null || (shop.commission !== null && shop.commission >= commissionFrom));
}

export function passesKind(state, shop) {
    return state.kind === null || (shop.level !== 0 && kindOf(shop.level) === state.kind);
}

export function passesMall(state, shop) {
    return !state.mallOnly || shop.mall;
}

export function passesNew(state, shop) {
    return !state.newOnly || state.added.has(shop.index);
}

export function passesMarks(state, shop) {
    return (state.showHidden || !isHidden(shop)) && (!state.followOnly || markOf(shop)?.mark === 'following');
}

/** @param {ShopView} state */
export function isNarrowed(state) {
    return state.filter !== '' || state.kind !== null || state.mallOnly || state.newOnly || state.followOnly;
}

/**
 * The shops marked ✕ 不再显示 that the list leaves out: none while they are shown.
 * @param {ShopView} state
 */
export function hiddenCount(state) {
    if (state.showHidden || !anyHidden())
        return 0;
    return isNarrowed(state) ? state.shops.reduce((count, shop) => count + Number(isHidden(shop)), 0)
                             : state.shops.length - state.shown.length;
}

/**
 * How many of the list's shops are marked ★ 关注.
 * @param {ShopView} state
 */
export function followedCount(state) {
    return state.shops.reduce((count, shop) => count + Number(markOf(shop)?.mark === 'following'), 0);
}

// Numbers inside names by their value: "11号" before "119号".
const collator = new Intl.Collator('zh-CN', { numeric: true });
// By a figure, either way; a shop without it comes last in both.
function byFigure(name, direction) {
    return (a, b) => {
        if (a[name] === null || b[name] === null)
            return Number(a[name] === null) - Number(b[name] === null) || a.index - b.index;
        return direction * (a[name] - b[name]) || a.index - b.index;
    };
}

export const Orders = {
    'credit-down': (a, b) => b.level - a.level || a.index - b.index,
    'credit-up': (a, b) => a.level - b.level || a.index - b.index,
    'name': (a, b) => collator.compare(a.title, b.title) || a.index - b.index,
    'commission-down': byFigure('commission', -1),
    'commission-up': byFigure('commission', 1),
    'promotions-down': byFigure('promotions', -1),
    'promotions-up': byFigure('promotions', 1),
    'items-down': byFigure('items', -1),
    'items-up': byFigure('items', 1),
};

/**
 * The shops shown, as the filter, the toggles and the order choose them.
 * @param {ShopView} state
 */
export function shownShops(state) {
    const hiding = anyHidden() && !state.showHidden;
    const shown = isNarrowed(state)
        ? state.shops.filter(shop => passesFilter(state, shop) && passesKind(state, shop) &&
                                     passesMall(state, shop) && passesNew(state, shop) && passesMarks(state, shop))
        : hiding ? state.shops.filter(shop => !isHidden(shop)) : state.shops;
    return Orders[state.sort] ? [...shown].sort(Orders[state.sort]) : shown;
}

/**
 * The count beside each credit kind's toggle and the mall toggle: each leaves its own choice aside, so that another
 * kind can always be chosen.
 * @param {ShopView} state
 */
export function toggleCounts(state) {
    const kinds = new Array(CreditKinds.length).fill(0);
    let malls = 0;
    for (const shop of state.shops) {
        if (!passesFilter(state, shop) || !passesNew(state, shop) || !passesMarks(state, shop))
            continue;
        if (shop.mall && passesKind(state, shop))
            ++malls;
        if (shop.level && passesMall(state, shop))
            ++kinds[kindOf(shop.level)];
    }
    return { kinds, malls };
}

/**
 * The shops listed against what the service last said it found; a total below them is the service's word, not ours.
 * @param {ShopView} state
 */
export function countLine(state, hidden = hiddenCount(state)) {
    const listed = state.shops.length - hidden;
    if (isNarrowed(state))
        return `显示 ${state.shown.length} / ${listed} 家店铺`;
    if (state.total === state.shops.length)
        return `共 ${listed} 家店铺`;
    return state.total > state.shops.length ? `共找到 ${state.total} 家店铺，列出 ${listed} 家`
                                            : `列出 ${listed} 家（服务称共 ${state.total} 家）`;
}

/**
 * Beside the count line: how many shops the list leaves out as never to be shown again, or holds though so marked.
 * @param {ShopView} state
 * @param {number} hidden
 */
export function hiddenLine(state, hidden = hiddenCount(state)) {
    if (hidden > 0)
        return `另有 ${hidden} 家已设为不再显示`;
    const held = state.showHidden && anyHidden() ? state.shops.filter(isHidden).length : 0;
    return held > 0 ? `含 ${held} 家已设为不再显示` : '';
}

// --- Rows taken together -----------------------------------------------------------------------------------

/**
 * The selected shops that are shown, in the order shown.
 * @param {ShopView} state
 */
export function selectedShown(state) {
    return state.selected.size === 0 ? [] : state.shown.filter(shop => state.selected.has(shop.index));
}

/**
 * How many rows are taken together, and how many of them the filter leaves in view.
 * @param {ShopView} state
 */
export function selectionLine(state) {
    const count = state.selected.size;
    const shown = count > 1 ? selectedShown(state).length : 0;
    return count < 2 ? '' : shown === count ? `已选 ${count} 家` : `已选 ${count} 家（显示 ${shown} 家）`;
}

export function selectOnly(state, position) {
    const shop = state.shown[position];
    state.selected = new Set([shop.index]);
    state.anchor = shop.index;
}

/**
 * The rows from the anchor's to `position`, in the order shown, and no others; without an anchor shown, the range
 * starts at `start`.
 */
export function selectRange(state, position, start = position) {
    let anchorAt = state.shown.findIndex(shop => shop.index === state.anchor);
    if (anchorAt < 0) {
        anchorAt = start;
        state.anchor = state.shown[start].index;
    }
    const range = state.shown.slice(Math.min(anchorAt, position), Math.max(anchorAt, position) + 1);
    state.selected = new Set(range.map(shop => shop.index));
}

export function toggleSelected(state, position) {
    const shop = state.shown[position];
    if (!state.selected.delete(shop.index))
        state.selected.add(shop.index);
    state.anchor = shop.index;
}

export function selectAll(state) {
    for (const shop of state.shown)
        state.selected.add(shop.index);
}

export function clearSelection(state) {
    state.selected = new Set();
    state.anchor = null;
}

// --- Keys of a list ----------------------------------------------------------------------------------------

/**
 * Where a key moves the focus in a list of `count` rows from row `at`, `perPage` rows a page: both lists (the shops
 * and the searches kept) move the same way. Undefined for a key that moves nothing.
 * @param {string} key
 * @param {number} at
 * @param {number} count
 * @param {number} perPage
 * @returns {number | undefined}
 */
export function listMove(key, at, count, perPage) {
    const to = { ArrowDown: at + 1, ArrowUp: at - 1, Home: 0, End: count - 1, PageDown: at + perPage,
                 PageUp: at - perPage }[key];
    return to === undefined || count === 0 ? undefined : Math.max(0, Math.min(count - 1, to));
}
