#include "PageLoader.h"

#include "run/RunStatus.h"

#include <QPointer>

namespace run {
namespace {

QString reasonWord(search::PagesEnd end)
{
    switch (end) {
    case search::PagesEnd::Complete:
        return QStringLiteral("complete");
    case search::PagesEnd::EmptyPage:
        return QStringLiteral("empty-page");
    case search::PagesEnd::OnlyRepeats:
        return QStringLiteral("only-repeats");
    case search::PagesEnd::PageLimit:
        return QStringLiteral("page-limit");
    }
    Q_UNREACHABLE();
    return {};
}

// Carries `call` on from the loader's own event, for as long as the loader lives.
template <typename Call> auto later(PageLoader* loader, Call call)
{
    return [self = QPointer(loader), call = std::move(call)](auto&&... answer) {
        if (self)
            QMetaObject::invokeMethod(
                self.data(), [call, answer...] { call(answer...); }, Qt::QueuedConnection);
    };
}

} // namespace

PageLoader::PageLoader(PageHooks hooks, QObject* parent)
    : QObject(parent)
    , m_hooks(std::move(hooks))
{
}

PageLoader::~PageLoader()
{
    m_stop.request_stop();
}

void PageLoader::showing(const search::ShopQuery& query, const QByteArray& firstPage)
{
    abandon();
    m_query = query;
    m_firstPage = firstPage;
    m_pages.reset();
}

void PageLoader::load(bool all)
{
    if (m_loading)
        return;
    if (!m_pages)
        m_pages.emplace(m_firstPage);
    m_all = all;
    if (m_pages->end()) {
        stop(stoppedBy(reasonWord(*m_pages->end())));
        return;
    }
    m_loading = true;
    m_stop = {};
    fetchNext();
}

void PageLoader::fetchNext()
{
    search::ShopQuery query = m_query;
    query.page = m_pages->nextPage();
    m_hooks.writeStatus(progress(QStringLiteral("loading")));
    const quint64 generation = m_generation;
    m_hooks.fetch(query, m_stop.get_token(), later(this, [this, generation](const search::SearchOutcome& outcome) {
                      fetched(generation, outcome);
                  }));
}

void PageLoader::fetched(quint64 generation, const search::SearchOutcome& outcome)
{
    if (generation != m_generation || !m_loading)
        return;
    std::optional<search::SearchFailure> failure = outcome.failure;
    std::optional<search::PageTaken> taken;
    if (!failure && !(taken = m_pages->take(outcome.text)))
        failure = search::SearchFailure{search::FailureCause::NoShopList, outcome.toolHost};
    if (failure) {
        search::SearchOutcome failed;
        failed.failure = failure;
        QJsonObject status = stoppedBy(QStringLiteral("failed"));
        status.insert(QStringLiteral("failure"), *OutcomeStatus(failed, {}));
        stop(status);
        return;
    }
    const bool more = !m_pages->end() && m_all;
    m_hooks.append(m_pages->answerWith(taken->added),
                   later(this, [this, generation, more](bool ok) { appended(generation, ok, more); }));
}

void PageLoader::appended(quint64 generation, bool ok, bool more)
{
    if (generation != m_generation || !m_loading)
        return;
    if (!ok)
        stop(stoppedBy(QStringLiteral("page-failed")));
    else if (m_pages->end())
        stop(stoppedBy(reasonWord(*m_pages->end())));
    else if (more)
        fetchNext();
    else
        stop(progress(QStringLiteral("more")));
}

void PageLoader::cancel()
{
    if (!m_loading)
        return;
    m_stop.request_stop();
    ++m_generation;
    stop(stoppedBy(QStringLiteral("cancelled")));
}

void PageLoader::abandon()
{
    m_stop.request_stop();
    ++m_generation;
    if (std::exchange(m_loading, false))
        emit loadingStopped();
}

void PageLoader::stop(const QJsonObject& status)
{
    m_loading = false;
    m_hooks.writeStatus(status);
    emit loadingStopped();
}

QJsonObject PageLoader::progress(const QString& state) const
{
    return PagesStatus(state, m_pages->nextPage(), m_pages->pageCount(), m_pages->listed(), m_pages->total(),
                       m_pages->repeats());
}

QJsonObject PageLoader::stoppedBy(const QString& reason) const
{
    QJsonObject status = progress(QStringLiteral("stopped"));
    status.insert(QStringLiteral("reason"), reason);
    // The page the words are about: the one in flight when it failed or was given up, else the last one taken.
    const bool inFlight = reason == QLatin1String("failed") || reason == QLatin1String("cancelled");
    status.insert(QStringLiteral("page"), m_pages->nextPage() - (inFlight ? 0 : 1));
    status.insert(QStringLiteral("pageLimit"), search::MaxPages);
    return status;
}

} // namespace run
