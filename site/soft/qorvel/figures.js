// The page's figure inputs: what a search asks of the shops' commission, promotions and items, and whether their
// figures are shown. Enter in them (or their button) searches with them; each list's query line fills them again.
import { askWindow, byId, say } from './page.js';

const Ranges = /** @type {const} */ (['commission', 'promotions', 'items']);

/** @param {string} id */
function input(id) {
    return /** @type {HTMLInputElement} */ (document.getElementById(id));
}

/**
 * An end of a range as typed: null for none, undefined for one that is no such number.
 * @param {string} text
 * @param {boolean} percent
 */
export function rangeEnd(text, percent) {
    const trimmed = text.trim();
    if (trimmed === '')
        return null;
    if (!(percent ? /^\d{1,3}(\.\d{1,2})?$/ : /^\d{1,12}$/).test(trimmed))
        return undefined;
    const number = Number(trimmed);
    return percent && number > 100 ? undefined : number;
}

/**
 * The inputs as the window takes them, or why not (a sentence).
 * @param {Record<string, string>} typed the fields' texts, by name ("commissionFrom" ...)
 * @param {boolean} details
 * @param {string} order "", or a figure's name, with " asc" for lowest first
 * @returns {{ inputs?: Record<string, unknown>, problem?: string }}
 */
export function figureInputs(typed, details, order) {
    /** @type {Record<string, unknown>} */
    const inputs = { details };
    for (const name of Ranges) {
        for (const end of ['From', 'To']) {
            const value = rangeEnd(typed[`${name}${end}`] ?? '', name === 'commission');
            if (value === undefined)
                return { problem: name === 'commission' ? '佣金为 0–100 的百分数，最多两位小数。'
                                                        : `${name === 'items' ? '商品数' : '推广量'}为不小于 0 的整数。` };
            if (value !== null)
                inputs[`${name}${end}`] = value;
        }
    }
    const [figure, direction] = order.split(' ');
    if (figure) {
        inputs.order = figure;
        inputs.ascending = direction === 'asc';
    }
    return { inputs };
}

function typedFields() {
    /** @type {Record<string, string>} */
    const typed = {};
    for (const name of Ranges) {
        typed[`${name}From`] = input(`${name}-from`).value;
        typed[`${name}To`] = input(`${name}-to`).value;
    }
    return typed;
}

export function searchWithFigures() {
    const order = /** @type {HTMLSelectElement} */ (byId('figureOrder')).value;
    const { inputs, problem } = figureInputs(typedFields(), input('details').checked, order);
    if (problem)
        say(problem);
    else
        askWindow('searchWith', inputs);
}

/**
 * The inputs as the search the list answers asked them (its query status).
 * @param {import('./sentences.js').Status} status
 */
export function showFigureInputs(status) {
    for (const name of Ranges) {
        for (const [end, id] of [['From', `${name}-from`], ['To', `${name}-to`]]) {
            const value = status[`${name}${end}`];
            input(id).value = typeof value === 'number' ? String(value) : '';
        }
    }
    input('details').checked = status.details === true;
    const order = typeof status.order === 'string' && status.order !== ''
        ? `${status.order}${status.ascending === true ? ' asc' : ''}` : '';
    /** @type {HTMLSelectElement} */ (byId('figureOrder')).value = order;
    // A search that asked something of the figures shows what it asked.
    if (Ranges.some(name => typeof status[`${name}From`] === 'number' || typeof status[`${name}To`] === 'number') ||
        order !== '')
        setFigureToolsShown(true);
}

/** @param {boolean} shown */
export function setFigureToolsShown(shown) {
    byId('figureTools').hidden = !shown;
    byId('figureToggle').setAttribute('aria-expanded', String(shown));
}

export function wireFigureInputs() {
    byId('figureToggle').addEventListener('click', () => setFigureToolsShown(byId('figureTools').hidden));
    byId('figureSearch').addEventListener('click', searchWithFigures);
    input('details').addEventListener('change', searchWithFigures);
    byId('figureTools').addEventListener('keydown', event => {
        // Enter in them searches with them, and never reaches the window's own search.
        if (event.key === 'Enter' && /** @type {HTMLElement} */ (event.target).tagName !== 'BUTTON') {
            event.preventDefault();
            event.stopPropagation();
            searchWithFigures();
        }
    });
}
