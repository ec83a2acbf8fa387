// Renders the shop query's result text that the window hands over.
function writebody(text) {
    const list = document.getElementById('shops');
    const summary = document.getElementById('summary');
    list.replaceChildren();
    let result;
    try {
        result = JSON.parse(text);
    } catch (e) {
        summary.textContent = text === '' ? '未能取得卖家店铺。' : '无法读取搜索结果。';
        return;
    }
    const shops = (((result || {}).taobaoke_shops_get_response || {}).taobaoke_shops || {}).taobaoke_shop || [];
    summary.textContent = '找到 ' + shops.length + ' 家店铺';
    for (const shop of shops) {
        const item = document.createElement('li');
        item.textContent = String(shop.shop_title);
        list.appendChild(item);
    }
}
