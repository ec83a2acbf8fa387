#pragma once

#include "search/QueryText.h"
#include "search/SearchFailure.h"
#include "search/SearchSettings.h"

#include <QByteArray>

#include <chrono>
#include <memory>
#include <optional>
#include <stop_token>

namespace search {

class ShopPages;

// Whether the application key is to blame for what the tool answered.
enum class KeyTrouble { None, NotSet, Refused };

// What one search came to: the text for the results page and, when it found nothing, why.
struct SearchOutcome
{
    QByteArray text; // the result text with the display publisher id; empty when the search failed
    std::optional<SearchFailure> failure;
    KeyTrouble keyTrouble = KeyTrouble::None;
    QString toolHost; // the tool's host[:port] as failures name it
    QByteArray statusLine;
    qsizetype answerSize = 0;
    std::chrono::milliseconds took{};
    bool controlFree = false; // the text is known to hold no control character (C0, DEL, C1)
    // A first page's shops, where they have been read (ReadFirstPage), to be handed on once.
    std::shared_ptr<ShopPages> pages{};
};

// The whole search from the settings on: the tool's address, the query text, the fetch on one client (one
// kept connection and one cookie store for every search), the extraction and the publisher-id rewrite.
class ShopSearch
{
public:
    explicit ShopSearch(const SearchSettings& settings);
    ~ShopSearch();
    ShopSearch(const ShopSearch&) = delete;
    ShopSearch& operator=(const ShopSearch&) = delete;

    // New settings for the searches from now on; the connection and the cookies are dropped only when the
    // tool's endpoint changes.
    void setSettings(const SearchSettings& settings);

    void setReadTimeout(std::chrono::milliseconds timeout);
    // Puts the credit range in order itself, so a caller may pass the levels as chosen. `timeLimit`, where given,
    // is the search's time in all: past it the search ends as OutOfTime.
    SearchOutcome run(ShopQuery query, const std::stop_token& stop = {},
                      std::optional<std::chrono::milliseconds> timeLimit = std::nullopt);

private:
    struct Tool; // the client and where it goes, out of the callers' sight

    std::unique_ptr<Tool> m_tool;
    QString m_apiHost;
    QString m_apiHostChangeable;
    bool m_keySet = false;
};

// The longest result text read as a possible error answer: the tool's are a few hundred bytes.
inline constexpr qsizetype MaxErrorAnswerSize = 64 * 1024;

// True for a result text that is the tool's error about the application key.
bool RefusesAppKey(const QByteArray& payload);

} // namespace search
