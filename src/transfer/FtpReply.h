#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

/// Reads an FTP server's reply lines: "257 \"/a\" is the current folder", "150-…" opening a reply of several lines.
namespace ftpreply {

/// True for the first line of a reply: three digits and a blank or a dash.
bool isReplyStart(const QByteArray& line);
/// The three-digit number a reply starts with; 0 when it starts with none.
int replyNumber(const QString& reply);
/// A refusal that may pass: a 4xx ("try later"), or a 550, which a Windows host gives while another process holds the
/// file ("being used by another process", in the host's own language). Worth a pause and one more try, never a
/// conclusion.
bool mayPass(int reply);
/// The folder a "257" reply names: the text between its first double quote and the next lone one (a doubled
/// quote stands for one inside the name). Nothing when no such pair of quotes is there.
std::optional<QString> quotedPath(const QString& reply);

} // namespace ftpreply
