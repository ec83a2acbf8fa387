/*
 * Turns a trouble of the search history into text for a person, either a sentence for the window
 * or a line for the command line. Both public functions index one table by the trouble's kind and
 * hand the chosen template to filled(), which puts in the names, paths and version. The lookup
 * does no search, so the table's order must follow the enum's; a compile-time check holds it to
 * that.
 */
#include "HistoryTroubleWords.h"

#include <QFileInfo>

#include <array>
#include <string_view>

namespace history {
namespace {

// Each kind's sentence for the window and line for the command line, in the order the kinds are declared. {file}
// is the history's file name, {path} its whole path, {aside} and {asidepath} where a damaged one went, {other} what
// others can change, {version} a later format's number.
struct TroubleWords
{
    HistoryTrouble::Kind kind;
    std::string_view sentence;
    std::string_view line;
};

using Kind = HistoryTrouble::Kind;
constexpr std::array Troubles{
    TroubleWords{Kind::SetAside, "无法读取搜索历史 {file}，已将它另存为 {aside}，并新建了一份。",
                 "the search history {path} could not be read: it was set aside as {asidepath}, and a new one begun"},
    TroubleWords{Kind::NotOurs, "其他账户能够修改 {other}，搜索历史暂不保存。",
                 "the search history is not used: other accounts can change {other}"},
    TroubleWords{Kind::IsLink, "搜索历史 {file} 是一个链接，不会经由它写入，暂不保存。",
                 "the search history {path} is a link: it is not written through, and not used"},
    TroubleWords{Kind::LaterFormat,
                 "搜索历史 {file} 由较新版本的 Quendrix 写成（格式 {version}），本版本不使用也不改动它。",
                 "the search history {path} is of a later format ({version}): this version leaves it alone"},
    TroubleWords{Kind::CannotRead, "无法读取搜索历史 {file}，搜索照常进行。",
                 "the search history {path} cannot be read; searching goes on without it"},
    TroubleWords{Kind::CannotWrite, "无法写入搜索历史 {file}，搜索照常进行，但暂不保存。",
                 "the search history {path} cannot be written; searching goes on without it"},
};

constexpr bool inDeclaredOrder()
{
    for (std::size_t i = 0; i < Troubles.size(); ++i) {
        if (std::size_t(Troubles[i].kind) != i)
            return false;
    }
    // The loop alone would pass a table that lacks its last rows; this ties the length to
    // CannotWrite, which must be the last kind declared. A kind added after it has to be named
    // here instead, with its row above.
    return std::size_t(Kind::CannotWrite) + 1 == Troubles.size();
}
static_assert(inDeclaredOrder(), "every kind of trouble has its words, in the order the kinds are declared");

QString filled(std::string_view words, const HistoryTrouble& trouble, const QString& path)
{
    // A string_view promises no terminating zero, so its length goes along. The closing brace
    // keeps {aside} from matching inside {asidepath}; a placeholder the template lacks is simply
    // not replaced, so all kinds can share this chain.
    return QString::fromUtf8(words.data(), qsizetype(words.size()))
        .replace(QLatin1String("{file}"), QFileInfo(path).fileName())
        .replace(QLatin1String("{path}"), path)
        .replace(QLatin1String("{asidepath}"), trouble.setAsideAs)
        .replace(QLatin1String("{aside}"), QFileInfo(trouble.setAsideAs).fileName())
        .replace(QLatin1String("{other}"), trouble.path)
        .replace(QLatin1String("{version}"), QString::number(trouble.version));
}

} // namespace

QString TroubleSentence(const HistoryTrouble& trouble, const QString& path)
{
    return filled(Troubles[std::size_t(trouble.kind)].sentence, trouble, path);
}

QString TroubleLine(const HistoryTrouble& trouble, const QString& path)
{
    return filled(Troubles[std::size_t(trouble.kind)].line, trouble, path);
}

} // namespace history
