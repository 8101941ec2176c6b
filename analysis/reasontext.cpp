/*
 * Words the reasons given for unusable files, from system error numbers or fixed text.
 */
#include "reasontext.h"

#include <QtGlobal>

QString ReasonText::ofError(int error)
{
    return qt_error_string(error);
}

QString ReasonText::inParentheses(const QString &reason)
{
    return QStringLiteral(" (") + reason + QLatin1Char(')');
}

QString ReasonText::notRegularFile()
{
    return QStringLiteral("it is not a regular file");
}
