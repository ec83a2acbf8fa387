// The figures the service gives of a shop, as the page reads, shows, orders, filters and exports them.
import assert from 'node:assert/strict';
import test from 'node:test';

import { commissionText, countText, figureOf, figureWords, shopsOf } from '../../site/soft/qorvel/credit.js';
import { csvText } from '../../site/soft/qorvel/csv.js';
import { figureInputs } from '../../site/soft/qorvel/figures.js';
import * as view from '../../site/soft/qorvel/view.js';

test('reads a figure only where it makes sense', async t => {
    const cases = [
        ['as the service writes a rate', '1234.00', 10000, 1234], ['a number', 550, 10000, 550],
        ['a count as text', '12000', 1e15, 12000], ['text', '很多', 1e15, null], ['empty', '', 1e15, null],
        ['negative', -5, 1e15, null], ['absurd', '1e400', 1e15, null], ['over 100 %', '10001', 10000, null],
        ['null', null, 1e15, null], ['missing', undefined, 1e15, null], ['an object', { n: 1 }, 1e15, null],
    ];
    for (const [name, value, highest, read] of cases)
        await t.test(name, () => assert.equal(figureOf(value, highest), read));
});

test('says the figures as a person reads them', () => {
    assert.equal(commissionText(1234), '12.34%');
    assert.equal(commissionText(550), '5.5%');
    assert.equal(commissionText(2000), '20%');
    assert.equal(commissionText(null), '—');
    assert.equal(countText(320), '320');
    assert.equal(countText(12000), '1.2万');
    assert.equal(countText(1000000), '100万');
    assert.equal(countText(null), '—');
    const [shop] = shopsOf([{ shop_title: '甲', seller_nick: '小张', commission_rate: '1234.00', total_auction: '12000',
                              auction_count: 320 }]);
    assert.deepEqual(figureWords(shop), ['掌柜 小张', '佣金 12.34%', '推广 1.2万', '商品 320']);
});

const Shops = shopsOf([
    { shop_title: '甲二手', commission_rate: '500.00', total_auction: '10', auction_count: '9' },
    { shop_title: '乙', commission_rate: 'x', total_auction: '30' },
    { shop_title: '丙', commission_rate: '1500.00', total_auction: '20', auction_count: '1' },
    { shop_title: '丁二手', commission_rate: '900.00' },
]);

function shown(changes) {
    const state = view.freshView(Shops, 4);
    Object.assign(state, changes);
    return view.shownShops(state).map(shop => shop.title).join();
}

test('orders by a figure, a shop without it last either way', async t => {
    const cases = [
        ['commission, highest first', 'commission-down', '丙,丁二手,甲二手,乙'],
        ['commission, lowest first', 'commission-up', '甲二手,丁二手,丙,乙'],
        ['promotions, highest first', 'promotions-down', '乙,丙,甲二手,丁二手'],
        ['items, fewest first', 'items-up', '丙,甲二手,乙,丁二手'],
    ];
    for (const [name, sort, order] of cases)
        await t.test(name, () => assert.equal(shown({ sort }), order));
});

test('filters by a commission and leaves words out', async t => {
    const cases = [
        ['a commission at least', '佣金≥9', '丙,丁二手'],
        ['with a percent sign and >=', '佣金>=9%', '丙,丁二手'],
        ['a word left out', '-二手', '乙,丙'],
        ['both, and a word kept', '二手 佣金≥6', '丁二手'],
        ['a lone minus is a word', '-', ''],
    ];
    for (const [name, filter, titles] of cases)
        await t.test(name, () => assert.equal(shown({ filter }), titles));
    assert.equal(view.freshView(Shops, 4).figures, true);
    assert.equal(view.freshView(shopsOf([{ shop_title: '甲' }]), 1).figures, false);
});

test('exports the figures as numbers where the list has them', () => {
    const text = csvText(Shops.slice(0, 2));
    assert.equal(text.split('\r\n')[0], '\ufeff店铺名称,信用等级,信用级别,信用,商城,链接,掌柜,佣金比率,累计推广量,商品数,标记,备注');
    assert.equal(text.split('\r\n')[1], '甲二手,,,,否,,,5,10,9,,');
    assert.equal(text.split('\r\n')[2], '乙,,,,否,,,,30,,,');
});

test('takes the figure inputs as typed, or says why not', async t => {
    const cases = [
        ['nothing typed', {}, false, '', { inputs: { details: false } }],
        ['a commission range and an order', { commissionFrom: '5.5', commissionTo: '20' }, true, 'promotions asc',
         { inputs: { details: true, commissionFrom: 5.5, commissionTo: 20, order: 'promotions', ascending: true } }],
        ['an item count alone', { itemsTo: ' 300 ' }, false, 'items',
         { inputs: { details: false, itemsTo: 300, order: 'items', ascending: false } }],
        ['a commission over 100 %', { commissionFrom: '101' }, false, '', { problem: '佣金为 0–100 的百分数，最多两位小数。' }],
        ['three decimals', { commissionTo: '5.125' }, false, '', { problem: '佣金为 0–100 的百分数，最多两位小数。' }],
        ['a negative count', { promotionsFrom: '-5' }, false, '', { problem: '推广量为不小于 0 的整数。' }],
        ['text for items', { itemsFrom: '很多' }, false, '', { problem: '商品数为不小于 0 的整数。' }],
    ];
    for (const [name, typed, details, order, expected] of cases)
        await t.test(name, () => assert.deepEqual(figureInputs(typed, details, order), expected));
});
