/*
 * Hands an address to the desktop shell, reduces the outcome to a result code, and turns such
 * codes into message texts.
 */
#include "workbench/controls/hyperlink_open.h"

#include "platform/shell/shell.h"

#include <QFile>
#include <QUrl>

namespace vexa {
namespace {

struct CodeText {
    int code;
    const char* text;
};

constexpr CodeText ERROR_TEXTS[] = {
    {0, "The operating system is out\nof memory or resources."},
    {2, "The specified file was not found."},
    {3, "The specified path was not found."},
    {5, "The operating system denied\naccess to the specified file."},
    {8, "There was not enough memory to complete the operation."},
    {11, "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."},
    {26, "A sharing violation occurred. "},
    {27, "The filename association is\nincomplete or invalid."},
    {28, "The DDE transaction could not\nbe completed because the request timed out."},
    {29, "The DDE transaction failed."},
    {30, "The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed."},
    {31, "There is no application associated\nwith the given filename extension."},
    {32, "The specified dynamic-link library was not found."},
};

// A scheme of one letter is a drive letter of a stored Windows path, not an address.
bool hasScheme(const QString& address) {
    // An address without a scheme gives an empty string here and so counts as a file, like a drive
    // letter.
    return QUrl(address).scheme().size() > 1;
}

} // namespace

int openHyperlinkAddress(platform::Shell& shell, const QString& address) {
    // The shell takes a byte string, so the address is converted to the encoding used for local
    // file names.
    if (shell.open(QFile::encodeName(address).toStdString())) {
        return HYPERLINK_OPENED;
    }
    // The shell's answer is only used as yes or no, so the kind of failure is inferred from the
    // form of the address.
    return hasScheme(address) ? HYPERLINK_NO_ASSOCIATION : HYPERLINK_FILE_NOT_FOUND;
}

QString hyperlinkErrorMessage(int code) {
    // Stands unless the table knows the code: 7 is not listed and gives "Unknown Error (7)
    // occurred."
    QString text = QStringLiteral("Unknown Error (%1) occurred.").arg(code);
    for (const CodeText& known : ERROR_TEXTS) {
        if (known.code == code) {
            text = QString::fromLatin1(known.text);
        }
    }
    return QStringLiteral("Unable to open hyperlink:\n\n") + text;
}

} // namespace vexa
