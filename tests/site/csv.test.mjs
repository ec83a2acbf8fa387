// The CSV cells as spreadsheets read them, the formula guard among them, and the file's frame.
import assert from 'node:assert/strict';
import test from 'node:test';

import { shopsOf } from '../../site/soft/qorvel/credit.js';
import { csvField, csvText } from '../../site/soft/qorvel/csv.js';

test('writes each cell so that a spreadsheet reads it as text', async t => {
    const cases = [
        ['plain text', '江南', '江南'],
        ['a comma is quoted', 'a,b', '"a,b"'],
        ['a quote is doubled', 'say "hi"', '"say ""hi"""'],
        ['a line break is quoted', 'a\nb', '"a\nb"'],
        ['a formula is not run', '=HYPERLINK("x")', '"\'=HYPERLINK(""x"")"'],
        ['a plus', '+1', '\'+1'], ['a minus', '-2', '\'-2'], ['an at', '@SUM', '\'@SUM'],
        ['a tab first', '\tx', '\'\tx'], ['a carriage return first', '\rx', '"\'\rx"'], ['a NUL first', '\0x', '\'\0x'],
        ['a number', 7, '7'],
    ];
    for (const [name, value, cell] of cases)
        await t.test(name, () => assert.equal(csvField(value), cell));
});

test('frames the file for spreadsheets on Windows', () => {
    const text = csvText(shopsOf([{ shop_title: '甲', seller_credit: '7', shop_type: 'B', click_url: 'http://a.test/1' },
                                  { shop_title: '乙' }]));
    assert.equal(text, '\ufeff店铺名称,信用等级,信用级别,信用,商城,链接,标记,备注\r\n' +
                       '甲,2diamond,7,2个蓝钻,是,http://a.test/1,,\r\n乙,,,,否,,,\r\n');
});
