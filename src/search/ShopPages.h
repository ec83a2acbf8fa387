#pragma once

#include "search/SearchFailure.h"
#include "search/ShopSearch.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace search {

// The service lists no more pages of one search than this.
inline constexpr int MaxPages = 100;

// Why no more pages of a search are to be loaded.
enum class PagesEnd {
    Complete,     // the list holds as many shops as the service says it found
    CountDiffers, // the list holds as many as the first page said, or more, but not what the service last said
    EmptyPage,    // a page brought no shop
    OnlyRepeats,  // a page brought only shops already listed
    PageLimit,    // the last page the service lists has come
};

// A page as read: the shops it adds to the list, each as the service wrote it, and what it said.
struct PageTaken
{
    QList<QByteArray> added;   // read where they stand in `text`
    QList<QJsonObject> fields; // the same shops as read, for a reader that wants their fields
    QByteArray text;           // the page, kept with its shops
    QStringList keys;          // what tells each added shop from the others
    int repeats = 0;           // shops of the page already listed (or twice on it), left out
    int others = 0;            // entries of its list that are no shop (not an object), left out
    int shops = 0;             // how many shops the page listed
    int total = 0;             // how many the page said the service found
    QJsonValue said;           // total_results as the page wrote it, or undefined
};

// The shops of one search gathered page by page, by the rules of the service's paging: the first page's shops, then
// each later page's shops that are not listed yet (services shift their pages while one reads them). A shop is the
// same as another with the same link or, where it has none, the same name and credit. A page is read first and kept
// once it has been shown, so a page that could not be shown is the next page again. The shops are kept as their
// pages wrote them, in the pages' own texts.
class ShopPages
{
public:
    // `firstRead`, where given, is what the first page added, as read() would say of a later one.
    explicit ShopPages(const QByteArray& firstPage, PageTaken* firstRead = nullptr);

    // The first page is a list of shops: only then can more pages be loaded.
    bool isList() const { return m_isList; }
    int nextPage() const { return m_next; }
    int listed() const { return int(m_shops.size()); }
    // As many as the first page said the service found, and never fewer than are listed.
    int total() const { return m_total; }
    // How many the service said it found on the last page kept.
    int serviceTotal() const { return m_serviceTotal; }
    // How many pages there are by the first page's count and size, at most MaxPages.
    int pageCount() const;
    // Shops left out as listed already, the first page's included.
    int repeats() const { return m_repeats; }
    // What the list holds of its pages' texts, in bytes.
    qsizetype heldBytes() const;
    // Set once no more pages are to be loaded.
    std::optional<PagesEnd> end() const { return m_end; }

    // The first page as it is to be shown: as it came, or without its repeats and the entries that are no shop
    // where it had any, so that the page and the history count the same shops.
    QByteArray firstAnswer(const QByteArray& firstPage) const;
    // Reads the result text of page nextPage(), changing nothing; nullopt when it is not a list of shops.
    std::optional<PageTaken> read(const QByteArray& text) const;
    // Keeps a page read: its shops are listed, and the page after it is next.
    void keep(const PageTaken& page);
    // Every shop listed, in order, as one answer of the first page's shape, total_results as the first page said.
    QByteArray combined() const { return answerWith(m_shops); }
    // The same answer in the pieces it is made of, for a writer: no copy of the shops beside the list.
    QByteArrayList combinedPieces() const { return piecesWith(m_shops); }
    // These shops as one answer of the first page's shape: its text around its list, the shops as they were written.
    QByteArray answerWith(const QList<QByteArray>& shops) const { return piecesWith(shops).join(); }

private:
    QByteArrayList piecesWith(const QList<QByteArray>& shops) const;
    PageTaken readShops(const QJsonArray& shops, const QList<QByteArray>& written) const;
    void add(const PageTaken& page);
    void endAfter(const PageTaken& page);

    bool m_isList = false;
    QByteArray m_head; // the first page's text up to its list of shops, and after it
    QByteArray m_tail;
    QList<QByteArray> m_shops; // each read where it stands in one of the texts kept
    QList<QByteArray> m_texts; // the pages whose shops are listed: a large list is not held twice
    QSet<QString> m_seen;
    int m_total = 0;
    int m_serviceTotal = 0;
    int m_pageSize = 0;
    int m_next = 2;
    int m_repeats = 0;
    bool m_firstHadOthers = false;
    std::optional<PagesEnd> m_end;
};

// Why a page's result text that is no list of shops adds nothing: the service's own error answer (its code and
// words), else no list at all.
SearchFailure NoListFailure(const QByteArray& text, const QString& toolHost);

// Reads a first page's shops into the outcome's `pages`, and leaves the page's repeats out of its text: a list of
// 300,000 shops takes seconds to read, so the search thread does it.
void ReadFirstPage(SearchOutcome& outcome);

} // namespace search
