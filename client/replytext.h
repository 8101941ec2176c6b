#pragma once

#include <QString>

class MyHTTP;

/*!
    The text of a server reply: at most \a length bytes of \a data, one
    character per byte (Latin-1), ending early at the first zero byte.
    Nothing beyond \a length is read, so the bytes need no terminator.
*/
QString replyText(const char *data, int length);

//! The reply text of the last transfer of \a channel.
QString replyText(MyHTTP *channel);
