#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace search {

// The service lists no more pages of one search than this.
inline constexpr int MaxPages = 100;

// Why no more pages of a search are to be loaded.
enum class PagesEnd {
    Complete,    // the list holds as many shops as the service said it found
    EmptyPage,   // a page brought no shop
    OnlyRepeats, // a page brought only shops already listed
    PageLimit,   // the last page the service lists has come
};

// A later page as taken: the shops it adds to the list, each as the service wrote it.
struct PageTaken
{
    QList<QByteArray> added;
    int repeats = 0; // shops of the page already listed, left out
};

// The shops of one search gathered page by page, by the rules of the service's paging: the first page as it came,
// then each later page's shops that are not listed yet (services shift their pages while one reads them). A shop
// is the same as another with the same link or, where it has none, the same name and credit.
class ShopPages
{
public:
    explicit ShopPages(const QByteArray& firstPage);

    // The first page is a list of shops: only then can more pages be loaded.
    bool isList() const { return m_isList; }
    int nextPage() const { return m_next; }
    int listed() const { return int(m_shops.size()); }
    // As many as the first page said the service found, and never fewer than are listed.
    int total() const { return m_total; }
    // How many pages there are by the first page's count and size, at most MaxPages.
    int pageCount() const;
    int repeats() const { return m_repeats; }
    // Set once no more pages are to be loaded.
    std::optional<PagesEnd> end() const { return m_end; }

    // The result text of page nextPage(); nullopt when it is not a list of shops, and the same page is next again.
    std::optional<PageTaken> take(const QByteArray& text);
    // Every shop listed, in order, as one answer of the first page's shape, total_results as the first page said.
    QByteArray combined() const { return answerWith(m_shops); }
    // These shops as one answer of the first page's shape: its text around its list, the shops as they were written.
    QByteArray answerWith(const QList<QByteArray>& shops) const;

private:
    // The shops of a page not yet listed, and how many of it were.
    PageTaken add(const QJsonArray& shops, const QList<QByteArray>& written);

    bool m_isList = false;
    QByteArray m_head; // the first page's text up to its list of shops, and after it
    QByteArray m_tail;
    QList<QByteArray> m_shops;
    QSet<QString> m_seen;
    int m_total = 0;
    int m_pageSize = 0;
    int m_next = 2;
    int m_repeats = 0;
    std::optional<PagesEnd> m_end;
};

} // namespace search
