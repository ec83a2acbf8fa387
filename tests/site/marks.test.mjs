// Marks and notes without a page: which shop a mark belongs to, what a key does to the shops taken, how the list and
// its count leave out the shops never to be shown again, and the forms the rows taken are copied in.
import assert from 'node:assert/strict';
import test from 'node:test';

import { shopsOf } from '../../site/soft/qorvel/credit.js';
import * as marks from '../../site/soft/qorvel/marks.js';
import * as view from '../../site/soft/qorvel/view.js';
import { namesAndLinks, tableText } from '../../site/soft/qorvel/copyforms.js';
import { csvText } from '../../site/soft/qorvel/csv.js';

const Shops = shopsOf([
    { shop_title: '甲', seller_credit: '2', shop_type: 'B', click_url: 'http://a.test/1', seller_nick: '小甲' },
    { shop_title: '乙', seller_credit: '8', seller_nick: '小乙' },
    { shop_title: '丙\t"精选"' },
    { shop_title: '丁', click_url: 'javascript:alert(1)' },
]);

function markAll(entries) {
    marks.takeMarks(entries.map(([shop, mark, note = '']) => ({ shop, mark, note, when: 1 })));
}

test('knows a shop by its link, else its seller, else its name', async t => {
    const cases = [
        ['a link', Shops[0], 'http://a.test/1'],
        ['no link: the seller', Shops[1], 'seller:小乙'],
        ['neither: the name', Shops[2], 'name:丙\t"精选"'],
        ['a link that is no web address counts as none', Shops[3], 'name:丁'],
    ];
    for (const [name, shop, identity] of cases)
        await t.test(name, () => assert.equal(marks.shopIdentity(shop), identity));
});

test('marks only the shop of the very identity, however like another link is', () => {
    const link = 'http://s.click.taobao.com/t?e=abcdefghijklmnopqrstuvwxyz0123456789&pid=mm_1_0_0';
    marks.takeMarks([{ shop: link, mark: 'following', note: '', when: 1 }]);
    // One character changed, and one where a fingerprint of a few characters may not look.
    const [same, changed] = shopsOf([{ shop_title: '甲', click_url: link },
                                     { shop_title: '乙', click_url: link.replace('klm', 'kXm') }]);
    assert.equal(marks.markOf(same)?.mark, 'following');
    assert.equal(marks.markOf(changed), undefined);
    marks.takeMarks([]);
});

test('takes only the marks that read as marks', () => {
    marks.takeMarks([{ shop: 'http://a.test/1', mark: 'following', note: '', when: 5 },
                     { shop: 'seller:小乙', mark: 'bogus', note: '' }, { shop: 7, mark: 'done' }, null,
                     { shop: 'name:丁', mark: 'done', note: 'x'.repeat(501) }, { shop: 'name:丙', mark: '', note: '' }]);
    assert.deepEqual([...marks.marks.keys()], ['http://a.test/1']);
    marks.takeMarks('not a list');
    assert.equal(marks.marks.size, 0);
});

test('a key sets its mark on every shop taken, or takes it off where all carry it', () => {
    markAll([['http://a.test/1', 'following', '已联系']]);
    const [first, second] = Shops;
    assert.deepEqual(marks.toggledMarks([first, second], 'following', 9).map(([, mark]) => mark),
                     [{ mark: 'following', note: '已联系', when: 9 }, { mark: 'following', note: '', when: 9 }]);
    assert.deepEqual(marks.toggledMarks([first], 'following', 9)[0][1], { mark: '', note: '已联系', when: 9 });
    assert.deepEqual(marks.toggledMarks([first], 'done', 9)[0][1], { mark: 'done', note: '已联系', when: 9 });
    assert.equal(marks.markSentence(marks.toggledMarks([first, second], 'hidden', 9), 'hidden'),
                 '已将 2 家设为✕ 不再显示。');
    assert.equal(marks.markSentence(marks.toggledMarks([first], 'following', 9), 'following'), '已取消“甲”的★ 关注。');
});

test('a note is counted as a person counts it, and shown as text on one line', () => {
    assert.equal(marks.noteFits('长'.repeat(500)), true);
    assert.equal(marks.noteFits('😀'.repeat(500)), true); // two code units each, one character
    assert.equal(marks.noteFits('长'.repeat(501)), false);
    assert.equal(marks.noteText('a\tb\nc\u0007<script>'), 'a␉b␊c␇<script>');
});

test('leaves out the shops never to be shown again, and says how many', () => {
    markAll([['seller:小乙', 'hidden'], ['name:丁', 'following']]);
    const state = view.freshView(Shops, 4);
    state.shown = view.shownShops(state);
    assert.deepEqual(state.shown.map(shop => shop.title), ['甲', '丙\t"精选"', '丁']);
    assert.equal(view.countLine(state), '共 3 家店铺');
    assert.equal(view.hiddenLine(state), '另有 1 家已设为不再显示');
    state.showHidden = true;
    state.shown = view.shownShops(state);
    assert.equal(state.shown.length, 4);
    assert.equal(view.hiddenLine(state), '含 1 家已设为不再显示');
    state.followOnly = true;
    state.shown = view.shownShops(state);
    assert.deepEqual(state.shown.map(shop => shop.title), ['丁']);
    assert.equal(view.followedCount(state), 1);
});

test('copies the rows taken in the forms they are posted in', () => {
    markAll([['http://a.test/1', 'following', '周五\t回电'], ['seller:小乙', 'done']]);
    assert.equal(namesAndLinks(Shops.slice(0, 3)), '甲 http://a.test/1\n乙\n丙\t"精选"');
    assert.equal(tableText(Shops.slice(0, 2), false),
                 '名称\t信用\t商城\t链接\t标记\t备注\n' +
                 '甲\t2个红心\t是\thttp://a.test/1\t★ 关注\t周五 回电\n' +
                 '乙\t3个蓝钻\t否\t\t✓ 已处理\t\n');
    assert.equal(tableText(Shops.slice(2, 3), true),
                 '名称\t信用\t商城\t掌柜\t佣金比率\t累计推广量\t商品数\t链接\t标记\t备注\n' +
                 '丙 "精选"\t\t否\t\t—\t—\t—\t\t\t\n');
    assert.equal(csvText(Shops.slice(0, 1)).split('\r\n')[1],
                 '甲,2heart,2,2个红心,是,http://a.test/1,小甲,,,,★ 关注,周五\t回电');
});
