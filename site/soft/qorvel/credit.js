// Shops as the page reads them from the service's answer: their fields as text, their credit in the twenty levels
// of the four badge kinds, and the record each row is drawn from.

export const SymbolsPerKind = 5;
// The four kinds of credit badge: the query's name for them, and the words a person reads.
export const CreditKinds = [
    { name: 'heart', words: '红心' },
    { name: 'diamond', words: '蓝钻' },
    { name: 'crown', words: '蓝冠' },
    { name: 'goldencrown', words: '金冠' },
];
export const NoName = '（无店名）';

/**
 * A shop as a row shows it; its figures null where the service gave none that makes sense.
 * @typedef {{ index: number, title: string, folded: string | null, identity: string | null,
 *     mark: import('./marks.js').ShopMark | undefined, markVersion: number, address: string, level: number,
 *     mall: boolean,
 *     nick: string, commission: number | null, promotions: number | null, items: number | null }} Shop
 */

const FullCommission = 10000; // 100 %, in hundredths of a percent
const MostOfACount = 1e15;

/**
 * A figure as the service writes it, as text or as a number: null where it makes no sense (text, empty, negative,
 * absurd, missing). The commission rate's "1234.00" stands for 12.34 %, 1234 hundredths of a percent.
 * @param {unknown} value
 * @param {number} highest
 * @returns {number | null}
 */
export function figureOf(value, highest) {
    const text = typeof value === 'number' ? String(value) : typeof value === 'string' ? value.trim() : '';
    if (!/^\d+(\.\d+)?$/.test(text))
        return null;
    const number = Number(text);
    return Number.isFinite(number) && number <= highest ? Math.round(number) : null;
}

/**
 * A commission rate as a person reads it: "12.34%"; "—" for none.
 * @param {number | null} hundredths
 */
export function commissionText(hundredths) {
    return hundredths === null ? '—' : `${(hundredths / 100).toFixed(2).replace(/\.?0+$/, '')}%`;
}

/**
 * A count as a person reads it: "320", "1.2万" from ten thousand on; "—" for none.
 * @param {number | null} count
 */
export function countText(count) {
    if (count === null)
        return '—';
    return count >= 10000 ? `${(count / 10000).toFixed(1).replace(/\.0$/, '')}万` : String(count);
}

export function isWebAddress(text) {
    return /^https?:\/\//i.test(text);
}

/**
 * A field as text: strings and numbers as they stand, anything else (an object, an array) as nothing, so that an
 * odd field never throws and never costs the other shops.
 * @param {unknown} value
 * @returns {string}
 */
export function fieldText(value) {
    return typeof value === 'string' ? value : typeof value === 'number' ? String(value) : '';
}

/** @param {unknown} value */
export function number(value) {
    const parsed = Number.parseInt(fieldText(value), 10);
    return Number.isFinite(parsed) ? parsed : 0;
}

/**
 * Credit 1-20: one to five hearts, diamonds, blue crowns, golden crowns; 0 for anything else.
 * @param {unknown} credit
 */
export function creditLevel(credit) {
    const level = Number.parseInt(fieldText(credit), 10);
    return level >= 1 && level <= CreditKinds.length * SymbolsPerKind ? level : 0;
}

/** @param {number} level */
export function kindOf(level) {
    return Math.floor((level - 1) / SymbolsPerKind);
}

/** @param {number} level */
export function countOf(level) {
    return (level - 1) % SymbolsPerKind + 1;
}

/** @param {number} level */
export function levelName(level) {
    return level ? `${countOf(level)}${CreditKinds[kindOf(level)].name}` : '';
}

/** @param {number} level */
export function levelWords(level) {
    return level ? `${countOf(level)}个${CreditKinds[kindOf(level)].words}` : '';
}

/** @param {number} index */
export function kindHint(index) {
    const first = index * SymbolsPerKind + 1;
    return `${CreditKinds[index].words}（${first}–${first + SymbolsPerKind - 1} 级）`;
}

/**
 * An entry of the list is a shop when it is an object, as the window and the history count them: never an array.
 * @param {unknown} entry
 */
export function isShop(entry) {
    return entry !== null && typeof entry === 'object' && !Array.isArray(entry);
}

/**
 * @param {any} shop an entry of the answer's list that isShop() took
 * @param {number} index its place among the shops listed
 * @returns {Shop}
 */
export function shopRecord(shop, index) {
    const title = fieldText(shop.shop_title);
    const address = typeof shop.click_url === 'string' && isWebAddress(shop.click_url) ? shop.click_url : '';
    return { index, title, folded: null, identity: null, mark: undefined, markVersion: 0, address, level: creditLevel(shop.seller_credit),
             mall: shop.shop_type === 'B', nick: fieldText(shop.seller_nick),
             commission: figureOf(shop.commission_rate, FullCommission),
             promotions: figureOf(shop.total_auction, MostOfACount),
             items: figureOf(shop.auction_count, MostOfACount) };
}

/**
 * The shop has any of the figures, or a seller: the list shows their columns.
 * @param {Shop} shop
 */
export function hasFigures(shop) {
    return shop.nick !== '' || shop.commission !== null || shop.promotions !== null || shop.items !== null;
}

/**
 * The figures in words, for a screen reader and for the row: "掌柜 小张，佣金 12.34%，推广 1.2万，商品 320".
 * @param {Shop} shop
 */
export function figureWords(shop) {
    return [shop.nick === '' ? '' : `掌柜 ${shop.nick}`, `佣金 ${commissionText(shop.commission)}`,
            `推广 ${countText(shop.promotions)}`, `商品 ${countText(shop.items)}`].filter(Boolean);
}

/**
 * The shops of an answer's list, from the index given on.
 * @param {unknown[]} entries
 * @param {number} from
 */
export function shopsOf(entries, from = 0) {
    const shops = [];
    for (const entry of entries) {
        if (isShop(entry))
            shops.push(shopRecord(entry, from + shops.length));
    }
    return shops;
}
