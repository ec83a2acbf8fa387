// The page's document: its elements by name (every id in one place), making elements, and the messages that come
// and go over its foot.

export const Ids = {
    head: 'head', summary: 'summary', selection: 'selection', more: 'more', loadNext: 'load-next',
    loadAll: 'load-all', pagesNote: 'pages-note', since: 'since', query: 'query', tools: 'tools', filter: 'filter',
    sort: 'sort', copySelected: 'copy-selected', copyNames: 'copy-names', copyTable: 'copy-table',
    hiddenNote: 'hidden-note', hiddenText: 'hidden-text', hiddenToggle: 'hidden-toggle', exportList: 'export', kinds: 'kinds', figureHeads: 'figure-heads',
    figureToggle: 'figure-toggle', figureTools: 'figure-tools', details: 'details', figureOrder: 'figure-order',
    figureSearch: 'figure-search', note: 'note', none: 'none',
    shops: 'shops', searches: 'searches', searching: 'searching', cancel: 'cancel', paging: 'paging',
    pagingText: 'paging-text', pagingProgress: 'paging-progress', pagingCancel: 'paging-cancel', notice: 'notice',
    message: 'message',
};

/**
 * @param {keyof typeof Ids} name
 * @returns {HTMLElement}
 */
export function byId(name) {
    return document.getElementById(Ids[name]);
}

/** @returns {HTMLInputElement} */
export function filterBox() {
    return /** @type {HTMLInputElement} */ (byId('filter'));
}

/**
 * @param {string} tag
 * @param {string} [className]
 * @param {string} [text]
 * @returns {HTMLElement}
 */
export function element(tag, className, text) {
    const node = document.createElement(tag);
    if (className)
        node.className = className;
    if (text !== undefined)
        node.textContent = text;
    return node;
}

/**
 * A button of the page's own.
 * @param {string} className
 * @param {string} text
 * @param {() => void} onClick
 */
export function button(className, text, onClick) {
    const node = /** @type {HTMLButtonElement} */ (element('button', className, text));
    node.type = 'button';
    node.addEventListener('click', onClick);
    return node;
}

const MessageTime = 3000; // how long a message that comes and goes stays

// A message that lies over the page and fades: nothing under the pointer moves when it comes or goes.
let messageTimer = 0;
/** @param {string} text */
export function say(text) {
    const message = byId('message');
    message.textContent = text;
    message.classList.toggle('shown', text !== '');
    clearTimeout(messageTimer);
    if (text !== '')
        messageTimer = setTimeout(() => message.classList.remove('shown'), MessageTime);
}

/**
 * @param {string} text
 * @param {string} what
 */
export function copy(text, what) {
    if (text === '')
        return;
    navigator.clipboard.writeText(text).then(() => say(`已复制${what}。`), () => say(`未能复制${what}。`));
}

// What the page may ask of the window, through Qt's web channel; nothing where the page is shown on its own.
let windowRequests = null;
const onceConnected = [];
if (typeof QWebChannel === 'function' && typeof qt === 'object' && qt.webChannelTransport)
    new QWebChannel(qt.webChannelTransport, channel => {
        windowRequests = channel.objects.quendrix;
        for (const request of onceConnected.splice(0))
            request();
    });

/**
 * Asks the window as soon as the channel to it is open (at once where it is).
 * @param {string} request
 */
export function askWindowOnceConnected(request) {
    if (windowRequests)
        askWindow(request);
    else
        onceConnected.push(() => askWindow(request));
}

/**
 * @param {string} request
 * @param {...unknown} args
 */
export function askWindow(request, ...args) {
    if (windowRequests)
        windowRequests[request](...args);
}
