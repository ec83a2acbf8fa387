// What is done with the rows taken together: their links, names and links, or a table copied; their links opened
// in the desktop's browser, asked first when there are many.
import { askWindow, byId, copy, say } from './page.js';
import { selectedShown, view } from './view.js';
import { namesAndLinks, tableText } from './copyforms.js';
import { copySelectedLinks } from './selection.js';
import { openMenu } from './menus.js';
import { currentRow } from './shoplist.js';

const OpenWithoutAsking = 10; // more links than this are opened only when asked

export function copyNamesAndLinks() {
    copy(namesAndLinks(selectedShown(view)), '名称和链接');
}

export function copyTable() {
    copy(tableText(selectedShown(view), view.figures), '表格');
}

function openSelected() {
    const links = selectedShown(view).map(shop => shop.address).filter(Boolean);
    if (links.length === 0) {
        say('选中的店铺没有链接。');
        return;
    }
    if (links.length <= OpenWithoutAsking) {
        askWindow('openLinks', links);
        return;
    }
    const row = currentRow();
    const box = row ? row.getBoundingClientRect() : byId('shops').getBoundingClientRect();
    openMenu(`在浏览器中打开 ${links.length} 个链接？`,
             [{ words: `打开全部 ${links.length} 个链接`, run: () => askWindow('openLinks', links) },
              { words: '取消', run: () => {} }],
             box.left + 24, box.bottom, () => currentRow()?.focus({ preventScroll: true }));
}

/** @returns {import('./menus.js').MenuItem[]} */
export function takenTogether() {
    const count = selectedShown(view).length;
    return [{ words: '复制选中链接', run: copySelectedLinks }, { words: '复制名称和链接', run: copyNamesAndLinks },
            { words: '复制为表格', run: copyTable }, { words: `在浏览器中打开选中的 ${count} 家`, run: openSelected }];
}
