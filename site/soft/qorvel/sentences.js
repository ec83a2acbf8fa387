// Every sentence the page makes of what the window tells it: why a search failed, how the loading stopped, which
// search the list answers, what changed since the last one, a search kept. Text only: nothing here touches the page.
import { creditLevel, fieldText, levelWords, number } from './credit.js';

/**
 * What the window tells the page besides the result text: an object with a stable "kind" word and the fields of
 * that kind (tests/site/statuses/ holds one of each).
 * @typedef {{ kind?: string, [field: string]: any }} Status
 */

// The service's common errors, by their code, in words of the page's own.
const ServiceErrors = {
    7: '调用次数已达上限，请稍后再试。',
    11: '应用权限不足。',
    12: '用户权限不足。',
    26: '缺少会话。',
    27: '会话无效。',
    28: '缺少应用密钥。',
    29: '应用密钥无效。',
};

/**
 * The service's own Chinese words where it gives them; else the page's words for a common code, with the service's
 * English after them.
 * @param {Status} failure
 */
export function serviceErrorWords(failure) {
    const own = fieldText(failure.sub_msg);
    if (/[\u4e00-\u9fff]/.test(own))
        return own;
    const english = own || fieldText(failure.msg);
    const known = ServiceErrors[Number.parseInt(fieldText(failure.code), 10)];
    return known ? `${known}${english === '' ? '' : `（${english}）`}` : english;
}

/**
 * Why a search found nothing, one sentence for each kind of failure the window names.
 * @type {Record<string, (status: Status) => string>}
 */
export const FailureSentences = {
    'host-not-found': status => `找不到搜索服务的主机 ${status.detail}。`,
    'refused': status => `搜索服务 ${status.detail} 拒绝了连接。`,
    'connect-timeout': status => `${status.seconds} 秒内未能连接到搜索服务 ${status.detail}。`,
    'connect-failed': status => `无法连接到搜索服务 ${status.detail}。`,
    'timeout': status => `搜索服务 ${status.detail} 在 ${status.seconds} 秒内没有回答。`,
    'closed': status => `搜索服务 ${status.detail} 在回答之前关闭了连接。`,
    'closed-in-answer': status => `搜索服务 ${status.detail} 在回答中途关闭了连接。`,
    'http-status': status => `搜索服务 ${status.host} 回答了 ${status.detail}，没有给出结果。`,
    'redirect': status => `搜索服务 ${status.host} 回答了 ${status.detail}，要求转到别处，没有给出结果。`,
    'unreadable': status => `无法读取搜索服务 ${status.detail} 的回答。`,
    'no-payload': status => `搜索服务 ${status.detail} 的回答中没有完整的搜索结果。`,
    'no-shop-list': status => `搜索服务 ${status.detail} 的回答中没有店铺列表。`,
    'service-error': status => `搜索服务 ${status.detail} 未能完成查询：${serviceErrorWords(status)}`,
    'too-large': status => `搜索服务 ${status.detail} 的回答超过了 ${status.limitMiB} MiB 的上限。`,
    'head-too-large': status => `搜索服务 ${status.detail} 的回答头超过了 ${status.limitMiB} MiB 的上限。`,
    'out-of-time': status => `搜索服务 ${status.detail} 未能在 ${status.seconds} 秒内给出完整的回答。`,
    'bad-host': status => `设置 ApiHost 的值“${status.detail}”不是“主机”或“主机:端口”。`,
    'untrusted-host': status => `其他账户能够修改 ${status.detail}，应用密钥不会发往其中设置的 ApiHost。`,
};

/**
 * The sentence of a failure's kind; nothing for a kind the page does not know.
 * @param {Status} status
 */
export function failureSentence(status) {
    const kind = String(status.kind ?? '');
    return Object.hasOwn(FailureSentences, kind) ? FailureSentences[kind](status) : '';
}

/**
 * Where to mend a setting that is to blame; never the key itself, which the window does not send.
 * @param {Status} status
 */
export function settingsHint(status) {
    if (status.settingsKey === 'AppKey')
        return status.keySet === false ? '尚未设置应用密钥。' : '搜索服务不接受所设的应用密钥。';
    const file = String(status.settingsFile ?? '');
    if (status.settingsKey === 'ApiHost' && file !== '')
        return `请改正设置文件 ${file} 中的 ApiHost。`;
    return '';
}

/**
 * The note of a failed search: the cause's sentence (none where the missing key says it all) and what to mend;
 * `before` where the window names a kind the page does not know.
 * @param {Status} status
 * @param {string} before
 */
export function failureNote(status, before) {
    const known = Object.hasOwn(FailureSentences, String(status.kind ?? ''));
    // With no key set, the missing key says it all: the service's words about an invalid key would say it twice.
    const keyMissing = status.kind === 'app-key' && status.keySet === false;
    const sentence = known ? failureSentence(status) : keyMissing ? '' : before;
    return [sentence, settingsHint(status)].filter(text => text !== '').join('\n');
}

// The reasons that end the loading for good; the others leave the rest to be loaded again.
export const FinalReasons = ['complete', 'count-differs', 'empty-page', 'only-repeats', 'page-limit', 'host-changed'];

/**
 * Why the loading stopped, with the page it is about; a failed page can be loaded again.
 * @param {Status} status
 */
export function pagesSentence(status) {
    const page = number(status.page);
    switch (String(status.reason ?? '')) {
    case 'complete':
        return `已列出全部 ${number(status.listed)} 家店铺。`;
    case 'count-differs':
        return `已列出 ${number(status.listed)} 家店铺，与服务最后所说的 ${number(status.serviceTotal)} 家不符，载入已停止。`;
    case 'empty-page':
        return `第 ${page} 页没有店铺，载入已停止。`;
    case 'only-repeats':
        return `第 ${page} 页只有已列出的店铺，载入已停止。`;
    case 'page-limit':
        return `服务最多提供 ${number(status.pageLimit)} 页，载入已停止。`;
    case 'cancelled':
        return `载入已取消，已列出 ${number(status.listed)} 家店铺。`;
    case 'host-changed':
        return '搜索服务已更换：要载入其余的页，请重新搜索。';
    case 'failed': {
        const failure = status.failure !== null && typeof status.failure === 'object' ? status.failure : {};
        return `第 ${page} 页未能载入：${failureSentence(failure)}${settingsHint(failure)}`;
    }
    }
    return `第 ${page} 页未能显示。`;
}

/**
 * The loading strip's words while pages come.
 * @param {Status} status
 */
export function loadingLine(status) {
    return `正在载入第 ${number(status.page)} / ${number(status.pages)} 页…… ` +
           `已列出 ${number(status.listed)} / ${number(status.total)} 家`;
}

/** @param {Status} status */
function rangeWords(status) {
    return [creditLevel(status.lowest), creditLevel(status.highest)].map(levelWords).join(' 至 ');
}

const FigureNames = { commission: '佣金', promotions: '推广量', items: '商品数' };

/**
 * What a search asked of the shops' figures, in words: "佣金 5.5–20%", "推广量 ≥100", "按推广量从高到低".
 * @param {Status} status
 */
export function figureWords(status) {
    const words = [];
    for (const [name, label] of Object.entries(FigureNames)) {
        const from = status[`${name}From`];
        const to = status[`${name}To`];
        const unit = name === 'commission' ? '%' : '';
        if (typeof from === 'number' && typeof to === 'number')
            words.push(`${label} ${from}–${to}${unit}`);
        else if (typeof from === 'number')
            words.push(`${label} ≥${from}${unit}`);
        else if (typeof to === 'number')
            words.push(`${label} ≤${to}${unit}`);
    }
    if (Object.hasOwn(FigureNames, String(status.order ?? '')))
        words.push(`按${FigureNames[status.order]}${status.ascending === true ? '从低到高' : '从高到低'}`);
    return words;
}

/**
 * The search the list answers: its keyword, its credit range in words, whether it is for mall shops only, and
 * what it asked of the figures.
 * @param {Status} status
 */
export function queryLine(status) {
    const keyword = fieldText(status.keyword);
    return [`关键字：${keyword === '' ? '全部' : keyword}`, rangeWords(status), status.mallOnly === true ? '仅商城' : '',
            ...figureWords(status)]
        .filter(part => part !== '').join('，');
}

/**
 * How the saving of the list ended, as the window saw it.
 * @param {Status} status
 * @param {number} count the shops handed to be saved
 */
export function exportLine(status, count) {
    if (status.ok === true)
        return `已导出 ${count} 家店铺到 ${fieldText(status.path)}。`;
    return `未能导出：${fieldText(status.reason)}。`;
}

/**
 * What changed since the search the list is compared with; only one that read as many pages is compared, and one
 * that read fewer is named as such.
 * @param {Status} status
 * @param {number} added
 * @param {number} rose
 */
export function changesLine(status, added, rose) {
    if (status.fewerPages !== undefined)
        return `上次（${fieldText(status.since)}）只载入了 ${number(status.fewerPages)} 页，无从比较新增。`;
    const parts = [`新增 ${added} 家`];
    if (status.removed !== undefined && number(status.removed) >= 0)
        parts.push(`减少 ${number(status.removed)} 家`);
    parts.push(`信用升级 ${rose} 家`);
    const commissionRose = Array.isArray(status.commissionRose) ? status.commissionRose.length : 0;
    if (commissionRose > 0)
        parts.push(`佣金上调 ${commissionRose} 家`);
    return `比上次（${fieldText(status.since)}）${parts.join('，')}`;
}

/**
 * A search kept, in words: its keyword (or 全部), credit range, mall, when, whether the window searched by itself, and
 * how many shops.
 * @param {Status} search
 */
export function searchWords(search) {
    const keyword = fieldText(search.keyword);
    return [keyword === '' ? '全部' : keyword, rangeWords(search), search.mallOnly === true ? '仅商城' : '',
            ...figureWords(search), fieldText(search.when), search.startup === true ? '启动时' : '',
            `${number(search.shops)} 家`]
        .filter(Boolean);
}

/**
 * The line over the searches kept.
 * @param {number} count
 */
export function historyLine(count) {
    return count === 0 ? '还没有保存的搜索。' : `搜索历史：${count} 次搜索`;
}
