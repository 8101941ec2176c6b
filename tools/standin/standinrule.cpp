/*
 * Parses rule lines and decides which rules apply to a request target. parseAll keeps only the
 * lines parse accepts, and forTarget folds every matching rule, in list order, into one plan.
 */
#include "standinrule.h"

#include <QStringList>

bool StandinRule::matches(const QString &target) const
{
    if (pattern.endsWith(QLatin1Char('*')))
        return target.startsWith(pattern.chopped(1));
    if (target == pattern)
        return true;
    // A pattern without a query matches every query of its path, so "/cgi-bin/vorsk" matches
    // "/cgi-bin/vorsk?f=ja"; a pattern with a query needs the exact target.
    const QString path = target.section(QLatin1Char('?'), 0, 0);
    return !pattern.contains(QLatin1Char('?')) && path == pattern;
}

std::optional<StandinRule> StandinRule::parse(const QString &line)
{
    const QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Blank lines, lines of fewer than three words and "#" lines give no rule; words past the ones
    // a kind needs are ignored.
    if (words.size() < 3 || words.first().startsWith(QLatin1Char('#')))
        return std::nullopt;
    StandinRule rule;
    rule.pattern = words.at(0);
    const QString kind = words.at(1);
    bool ok = false;
    rule.value = words.at(2).toInt(&ok);
    // A non-numeric or negative value drops the whole line.
    if (!ok || rule.value < 0)
        return std::nullopt;
    if (kind == QLatin1String("status")) {
        rule.kind = Status;
    } else if (kind == QLatin1String("delay")) {
        rule.kind = Delay;
    } else if (kind == QLatin1String("cut")) {
        rule.kind = Cut;
    } else if ((kind == QLatin1String("slow") || kind == QLatin1String("chunked"))
        && words.size() >= 4) {
        rule.kind = kind == QLatin1String("slow") ? Slow : Chunked;
        rule.interval = words.at(3).toInt(&ok);
        // Zero bytes per piece or a negative interval is refused; "slow" or "chunked" with only
        // three words falls through to the unknown-kind branch.
        if (!ok || rule.value == 0 || rule.interval < 0)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    return rule;
}

QList<StandinRule> StandinRule::parseAll(const QString &text)
{
    QList<StandinRule> rules;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (const auto rule = parse(line))
            rules.append(*rule);
    }
    return rules;
}

StandinPlan StandinPlan::forTarget(const QList<StandinRule> &rules, const QString &target)
{
    StandinPlan plan;
    // Later matches overwrite earlier ones. Slow and Chunked share fields, so the last of either
    // decides piece size, interval and chunking alike.
    for (const StandinRule &rule : rules) {
        if (!rule.matches(target))
            continue;
        switch (rule.kind) {
        case StandinRule::Status:
            plan.status = rule.value;
            break;
        case StandinRule::Delay:
            plan.delayMs = rule.value;
            break;
        case StandinRule::Slow:
        case StandinRule::Chunked:
            plan.slowChunk = rule.value;
            plan.slowIntervalMs = rule.interval;
            plan.chunked = rule.kind == StandinRule::Chunked;
            break;
        case StandinRule::Cut:
            plan.cutAt = rule.value;
            break;
        }
    }
    return plan;
}
