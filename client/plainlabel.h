#pragma once

class QLabel;
class QString;

// Shows text in label as it stands: names from servers and files are never
// taken for rich text.
void setPlainText(QLabel *label, const QString &text);
