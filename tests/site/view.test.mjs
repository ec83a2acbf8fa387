// The shop list's rules without a page: the filter, the toggles and their counts, the orders, the count line, the
// selection over filter and order, and the keys of a list.
import assert from 'node:assert/strict';
import test from 'node:test';

import { shopsOf } from '../../site/soft/qorvel/credit.js';
import * as view from '../../site/soft/qorvel/view.js';

// 甲 2 hearts, mall; 乙 3 diamonds; 丙 no credit; 丁11号 and 丁119号 a golden crown each, 丁119号 a mall shop.
const Shops = shopsOf([
    { shop_title: '甲', seller_credit: '2', shop_type: 'B', click_url: 'http://a.test/1' },
    { shop_title: '乙', seller_credit: '8' },
    { shop_title: '丙' },
    { shop_title: '丁119号', seller_credit: '16', shop_type: 'B' },
    { shop_title: '丁11号', seller_credit: '16' },
]);

function stateWith(changes) {
    const state = view.freshView(Shops, 5);
    Object.assign(state, changes);
    state.shown = view.shownShops(state);
    return state;
}

const titles = shops => shops.map(shop => shop.title).join();

test('narrows and orders the list', async t => {
    const cases = [
        ['every shop in the answer\'s order', {}, '甲,乙,丙,丁119号,丁11号'],
        ['a filter, in lower case', { filter: '丁' }, '丁119号,丁11号'],
        ['a credit kind', { kind: 3 }, '丁119号,丁11号'],
        ['mall shops only', { mallOnly: true }, '甲,丁119号'],
        ['a kind and the mall together', { kind: 3, mallOnly: true }, '丁119号'],
        ['only the new', { newOnly: true, added: new Set([1, 4]) }, '乙,丁11号'],
        ['credit high to low, the answer\'s order among equals', { sort: 'credit-down' }, '丁119号,丁11号,乙,甲,丙'],
        ['credit low to high', { sort: 'credit-up' }, '丙,甲,乙,丁119号,丁11号'],
        ['names with their numbers by value', { sort: 'name', filter: '丁' }, '丁11号,丁119号'],
    ];
    for (const [name, changes, expected] of cases)
        await t.test(name, () => assert.equal(titles(stateWith(changes).shown), expected));
});

test('counts each toggle leaving its own choice aside', () => {
    assert.deepEqual(view.toggleCounts(stateWith({})), { kinds: [1, 1, 0, 2], malls: 2 });
    // With a kind chosen, the other kinds still count; the mall count follows the kind.
    assert.deepEqual(view.toggleCounts(stateWith({ kind: 3 })), { kinds: [1, 1, 0, 2], malls: 1 });
    assert.deepEqual(view.toggleCounts(stateWith({ mallOnly: true })), { kinds: [1, 0, 0, 1], malls: 2 });
    assert.deepEqual(view.toggleCounts(stateWith({ filter: '丁' })), { kinds: [0, 0, 0, 2], malls: 1 });
});

test('says in one line how many are listed', async t => {
    const cases = [
        ['the service\'s total and the rows agree', 5, {}, '共 5 家店铺'],
        ['the service found more', 1234, {}, '共找到 1234 家店铺，列出 5 家'],
        ['the service\'s total below the rows is its word', 3, {}, '列出 5 家（服务称共 3 家）'],
        ['narrowed', 5, { filter: '丁' }, '显示 2 / 5 家店铺'],
    ];
    for (const [name, total, changes, line] of cases)
        await t.test(name, () => assert.equal(view.countLine(stateWith({ ...changes, total })), line));
});

test('takes rows together across the filter and the order', () => {
    const state = stateWith({ sort: 'credit-down' });
    view.selectOnly(state, 1); // 丁11号
    view.selectRange(state, 3); // down to 甲, in the order shown
    assert.equal(titles(view.selectedShown(state)), '丁11号,乙,甲');
    assert.equal(view.selectionLine(state), '已选 3 家');
    state.filter = '丁';
    state.shown = view.shownShops(state);
    assert.equal(titles(view.selectedShown(state)), '丁11号');
    assert.equal(view.selectionLine(state), '已选 3 家（显示 1 家）');
    view.toggleSelected(state, 0); // 丁119号 in
    assert.equal(view.selectionLine(state), '已选 4 家（显示 2 家）');
    view.selectAll(state);
    assert.equal(state.selected.size, 4);
    view.clearSelection(state);
    assert.equal(view.selectionLine(state), '');
});

test('moves through a list by its keys', async t => {
    const cases = [
        ['Down', 'ArrowDown', 3, 4], ['Down at the end stays', 'ArrowDown', 9, 9], ['Up at the top stays', 'ArrowUp', 0, 0],
        ['Home', 'Home', 7, 0], ['End', 'End', 2, 9], ['Page Down', 'PageDown', 2, 6], ['Page Down past the end', 'PageDown', 8, 9],
        ['Page Up', 'PageUp', 5, 1], ['a key that moves nothing', 'x', 5, undefined],
    ];
    for (const [name, key, at, to] of cases)
        await t.test(name, () => assert.equal(view.listMove(key, at, 10, 4), to));
    assert.equal(view.listMove('Home', 0, 0, 4), undefined);
});

test('a new list starts with everything shown again', () => {
    Object.assign(view.view, { filter: 'x', kind: 2, mallOnly: true, newOnly: true, selected: new Set([1]) });
    view.resetView(Shops, 5);
    assert.equal(view.view.filter, '');
    assert.equal(view.view.kind, null);
    assert.equal(view.view.selected.size, 0);
    assert.equal(view.view.shown.length, 5);
});
