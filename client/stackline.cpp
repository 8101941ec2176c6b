#include "stackline.h"

StackLine::StackLine(const QString &listed)
    : m_text(listed.simplified()), m_words(m_text.split(QLatin1Char(' ')))
{
}

QString StackLine::word(int k) const
{
    return k >= 0 && k < m_words.size() ? m_words.at(k) : QString();
}

float StackLine::stagePosition(const QString &word)
{
    // A failed reading gives 0, which is the position wanted for it.
    return float(word.toInt(nullptr, 10));
}
