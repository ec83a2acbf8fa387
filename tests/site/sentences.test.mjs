// The page's sentences for what the window tells it: every failure's kind, every end of the loading, the query
// line, the changes, and a search kept; each status kind of tests/site/statuses/ as the window writes it.
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import test from 'node:test';

import * as words from '../../site/soft/qorvel/sentences.js';

const statuses = Object.fromEntries(readdirSync(new URL('./statuses/', import.meta.url))
    .filter(name => name.endsWith('.json'))
    .map(name => [name.slice(0, -5), JSON.parse(readFileSync(new URL(`./statuses/${name}`, import.meta.url), 'utf8'))]));

test('has a sentence for every kind of failure the window names', () => {
    for (const [kind, say] of Object.entries(words.FailureSentences)) {
        const sentence = say({ kind, detail: 'h.test', host: 'h.test', seconds: 10, limitMiB: 64 });
        assert.ok(sentence.length > 4 && !sentence.includes('undefined'), kind);
    }
    assert.equal(words.failureSentence({ kind: 'toString' }), '');
});

test('says why a search failed, and what to mend', async t => {
    await t.test('refused', () => assert.equal(words.failureNote(statuses.refused, ''),
                                               '搜索服务 127.0.0.1:8080 拒绝了连接。'));
    await t.test('no key set: the key says it all', () => assert.equal(words.failureNote(statuses['app-key'], 'old'),
                                                                       '尚未设置应用密钥。'));
    await t.test('the service\'s own words', () => assert.equal(
        words.serviceErrorWords({ code: 29, msg: 'Invalid app Key' }), '应用密钥无效。（Invalid app Key）'));
});

test('says why the loading stopped', async t => {
    const cases = [
        ['complete', { reason: 'complete', listed: 40 }, '已列出全部 40 家店铺。'],
        ['count-differs', { reason: 'count-differs', listed: 80, serviceTotal: 50 },
         '已列出 80 家店铺，与服务最后所说的 50 家不符，载入已停止。'],
        ['empty-page', { reason: 'empty-page', page: 3 }, '第 3 页没有店铺，载入已停止。'],
        ['only-repeats', { reason: 'only-repeats', page: 4 }, '第 4 页只有已列出的店铺，载入已停止。'],
        ['page-limit', { reason: 'page-limit', pageLimit: 100 }, '服务最多提供 100 页，载入已停止。'],
        ['cancelled', { reason: 'cancelled', listed: 120 }, '载入已取消，已列出 120 家店铺。'],
        ['host-changed', { reason: 'host-changed' }, '搜索服务已更换：要载入其余的页，请重新搜索。'],
        ['failed', { reason: 'failed', page: 2, failure: { kind: 'timeout', detail: 'h.test', seconds: 10 } },
         '第 2 页未能载入：搜索服务 h.test 在 10 秒内没有回答。'],
        ['a page the list could not show', { reason: 'page-failed', page: 5 }, '第 5 页未能显示。'],
    ];
    for (const [name, status, sentence] of cases)
        await t.test(name, () => assert.equal(words.pagesSentence(status), sentence));
    assert.equal(words.pagesSentence(statuses.pages), '服务最多提供 100 页，载入已停止。');
    assert.equal(words.loadingLine({ ...statuses.pages, state: 'loading' }), '正在载入第 100 / 5 页…… 已列出 4000 / 9000 家');
});

test('says which search the list answers', () => {
    assert.equal(words.queryLine(statuses.query), '关键字：江南，5个红心 至 5个金冠，仅商城');
    assert.equal(words.queryLine({ keyword: '', lowest: 1, highest: 11 }), '关键字：全部，1个红心 至 1个蓝冠');
    assert.equal(words.queryLine(statuses['query-figures']),
                 '关键字：江南，5个红心 至 5个金冠，佣金 5.5–20%，推广量 ≥100，按推广量从高到低');
    assert.equal(words.queryLine({ keyword: '', lowest: 1, highest: 1, itemsTo: 300, order: 'items', ascending: true }),
                 '关键字：全部，1个红心 至 1个红心，商品数 ≤300，按商品数从低到高');
});

test('says what changed since the search compared with', () => {
    assert.equal(words.changesLine(statuses.changes, 2, 1), '比上次（1月3日 05:49）新增 2 家，减少 3 家，信用升级 1 家');
    assert.equal(words.changesLine({ ...statuses.changes, removed: -1 }, 2, 1), '比上次（1月3日 05:49）新增 2 家，信用升级 1 家');
    assert.equal(words.changesLine({ ...statuses.changes, commissionRose: [4, 5] }, 2, 1),
                 '比上次（1月3日 05:49）新增 2 家，减少 3 家，信用升级 1 家，佣金上调 2 家');
    assert.equal(words.changesLine(statuses['changes-fewer-pages'], 0, 0),
                 '上次（1月3日 05:49）只载入了 1 页，无从比较新增。');
});

test('names a search kept', () => {
    const [newest, startup] = statuses.history.searches;
    assert.deepEqual(words.searchWords(newest), ['鞋', '5个红心 至 5个金冠', '仅商城', '1月3日 05:49', '3 家']);
    assert.deepEqual(words.searchWords(startup), ['全部', '5个红心 至 5个金冠', '1月3日 05:49', '启动时', '40 家']);
    assert.equal(words.historyLine(0), '还没有保存的搜索。');
    assert.equal(words.historyLine(2), '搜索历史：2 次搜索');
});

test('says how saving ended', () => {
    assert.equal(words.exportLine(statuses.exported, 3), '已导出 3 家店铺到 /home/u/淘宝店铺.csv。');
    assert.equal(words.exportLine({ kind: 'exported', ok: false, reason: '磁盘已满' }, 3), '未能导出：磁盘已满。');
});
