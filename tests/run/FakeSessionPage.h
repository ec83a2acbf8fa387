/*
 * Supplies two sets of hooks whose lambdas write their arguments into lists in one struct, so a
 * test drives a session by reading those lists and calling the stored callbacks. A session stays
 * waiting until the test answers, through answer for a fetch or pageTakes for a page call. The
 * lambdas hold this, so the object must stay in place for as long as the hooks are in use.
 */
#pragma once

#include "run/SearchSession.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QList>

// The window, its page and the search thread as a session sees them: every call is recorded, and the test answers
// the fetches and the page's calls when it likes.
struct FakeSessionPage
{
    // The token shares its state with the session's stop source, so a test can ask a recorded
    // fetch later whether it was told to stop.
    struct Fetch
    {
        search::ShopQuery query;
        std::stop_token stop;
        std::function<void(search::SearchOutcome)> done;
    };

    // Read for the next query and overwritten when the session sets a query; that query's other
    // fields are dropped.
    QString keyword;
    QList<Fetch> fetches;
    QList<QByteArray> bodies;   // writebody
    QList<QByteArray> appended; // appendbody
    // Calls of both kinds share this list in the order made, so its indexes match neither bodies
    // nor appended once both have been used.
    QList<std::function<void(bool)>> pageAnswers;
    QList<QJsonObject> statuses;

    // What the session asked of the history, and the answers it waits for.
    struct Shown
    {
        history::SearchInputs inputs;
        bool startup = false;
        QByteArray text;
        run::KeptHooks::Compared compared;
    };
    QList<Shown> firstPages;
    QList<Shown> laterPages;
    QList<std::function<void(QList<history::SearchSummary>)>> listings;
    QList<std::function<void(std::optional<history::KeptSearch>)>> loads;

    run::SessionHooks hooks()
    {
        return {
            [this] {
                return search::ShopQuery{keyword, false, 4, 19};
            },
            [this](const search::ShopQuery& query) { keyword = query.keyword; },
            [this](const search::ShopQuery& query, std::stop_token stop,
                   std::function<void(search::SearchOutcome)> done) {
                fetches.append({query, std::move(stop), std::move(done)});
            },
            [this](const QByteArray& text, std::function<void(bool)> done, const std::function<void()>&) {
                // The third argument is ignored: a function passed there is never run.
                bodies.append(text);
                pageAnswers.append(std::move(done));
            },
            [this](const QByteArray& text, std::function<void(bool)> done) {
                appended.append(text);
                pageAnswers.append(std::move(done));
            },
            [this](const QJsonObject& status) { statuses.append(status); },
            [] {},
            [](bool) {},
        };
    }

    // Listings and loads wait for the test, but forgetting is confirmed at once, inside the call
    // itself.
    run::KeptHooks keptHooks()
    {
        return {
            [this](const history::SearchInputs& inputs, bool startup, const QByteArray& text,
                   run::KeptHooks::Compared compared) {
                firstPages.append({inputs, startup, text, compared});
            },
            [this](const QByteArray& text, run::KeptHooks::Compared compared) {
                laterPages.append({{}, false, text, compared});
            },
            [] {},
            [this](std::function<void(QList<history::SearchSummary>)> listed) { listings.append(listed); },
            [this](qint64, std::function<void(std::optional<history::KeptSearch>)> loaded) { loads.append(loaded); },
            [](qint64, std::function<void()> forgotten) { forgotten(); },
        };
    }

    static search::SearchOutcome found(const QByteArray& text)
    {
        search::SearchOutcome outcome;
        outcome.text = text;
        outcome.toolHost = QStringLiteral("127.0.0.1:8080");
        return outcome;
    }
    // Answers the last fetch with a result text, and lets the answer arrive.
    void answer(const QByteArray& text) { answer(found(text)); }
    // Needs a recorded fetch. The entry stays in the list, so answering twice calls the same
    // callback twice.
    void answer(const search::SearchOutcome& outcome)
    {
        fetches.last().done(outcome);
        QCoreApplication::sendPostedEvents();
    }
    // The page's answer to its last call.
    void pageTakes(bool ok = true)
    {
        pageAnswers.last()(ok);
        QCoreApplication::sendPostedEvents();
    }
    QJsonObject lastStatus(QLatin1String kind) const
    {
        // Searches from the newest back: after "pages", "query", "pages" it gives the third entry.
        // An empty object means that no such status came.
        for (auto status = statuses.crbegin(); status != statuses.crend(); ++status) {
            if (status->value(QLatin1String("kind")) == kind)
                return *status;
        }
        return {};
    }
    QJsonObject lastPagesStatus() const { return lastStatus(QLatin1String("pages")); }
};
