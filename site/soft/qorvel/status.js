// What the window tells the page besides the result text (writestatus): one handler for each kind of status.
import { fieldText } from './credit.js';
import { byId, say } from './page.js';
import { exportLine, failureNote, queryLine } from './sentences.js';
import { exportedCount } from './tools.js';
import { reserveFoot, showPages } from './paging.js';
import { showChanges, showHistory, showKept } from './history.js';
import { settingsButton, showSearching } from './results.js';
import { showFigureInputs } from './figures.js';
import { takeMarks } from './marks.js';
import { refreshView } from './tools.js';

// Over the page's foot, moving nothing; the rows scroll clear of it. An empty text takes it away.
/** @param {string} text */
function showNotice(text) {
    const notice = byId('notice');
    notice.textContent = text;
    notice.hidden = text === '';
    reserveFoot();
}

/** @type {Record<string, (status: import('./sentences.js').Status) => void>} */
const Handlers = {
    'searching': () => showSearching(true),
    'cancelled': () => {
        showSearching(false);
        say('搜索已取消。');
    },
    'query': status => {
        byId('query').textContent = queryLine(status);
        showFigureInputs(status);
    },
    'message': status => say(fieldText(status.text)),
    'exported': status => say(exportLine(status, exportedCount)),
    'notice': status => showNotice(fieldText(status.text)),
    'pages': showPages,
    'changes': showChanges,
    'kept': showKept,
    'history': showHistory,
    'marks': status => {
        takeMarks(status.marks);
        refreshView(true);
    },
};

// Every other kind is a failure's cause: the note says why, and what to mend.
function showFailure(status) {
    const note = byId('note');
    note.textContent = failureNote(status, note.textContent);
    if (status.settingsKey === 'AppKey')
        note.appendChild(settingsButton());
    note.hidden = note.textContent === '';
}

/** @param {unknown} status */
export function writestatus(status) {
    if (status === null || typeof status !== 'object')
        return;
    const told = /** @type {import('./sentences.js').Status} */ (status);
    const kind = String(told.kind ?? '');
    (Object.hasOwn(Handlers, kind) ? Handlers[kind] : showFailure)(told);
}
