#include "agent/RuntimeArchive.h"

#include <QHash>
#include <QList>

namespace zorva::runtimearchive {

namespace {

using Path = QList<QByteArray>;

struct Member {
  char kind = 0;  // the first mode letter: '-', 'd', 'l', 'h', 'c', 'b', 'p', ...
  QByteArray name;
  QByteArray target;  // of a symbolic or a hard link
  qint64 size = 0;
  QByteArray shown;  // the name as tar quoted it, for messages
};

// One C-quoted string of the listing, from its opening quote at `pos`; `pos`
// ends after the closing one.
std::optional<QByteArray> readQuoted(const QByteArray& line, qsizetype& pos) {
  if (pos >= line.size() || line.at(pos) != '"') return std::nullopt;
  QByteArray out;
  for (++pos; pos < line.size(); ++pos) {
    char c = line.at(pos);
    if (c == '"') {
      ++pos;
      return out;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++pos >= line.size()) return std::nullopt;
    c = line.at(pos);
    switch (c) {
      case '\\':
      case '"':
      case '\'':
      case '?':
        out += c;
        break;
      case 'a': out += '\a'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'v': out += '\v'; break;
      default: {
        if (c < '0' || c > '7') return std::nullopt;
        int value = 0;
        int digits = 0;
        while (digits < 3 && pos < line.size() && line.at(pos) >= '0' && line.at(pos) <= '7') {
          value = value * 8 + (line.at(pos) - '0');
          ++pos;
          ++digits;
        }
        --pos;
        if (value > 255) return std::nullopt;
        out += char(value);
      }
    }
  }
  return std::nullopt;
}

// `mode owner size date time "name"`, then ` -> "target"` for a symbolic
// link or ` link to "target"` for a hard link. Only the mode, the size and
// the quoted parts are read: the date's form varies.
std::optional<Member> readLine(const QByteArray& line) {
  const qsizetype quote = line.indexOf('"');
  if (quote < 0) return std::nullopt;
  const QList<QByteArray> fields = line.left(quote).simplified().split(' ');
  if (fields.size() < 3 || fields.first().size() < 10) return std::nullopt;
  Member member;
  member.kind = fields.first().at(0);
  qsizetype pos = quote;
  auto name = readQuoted(line, pos);
  if (!name) return std::nullopt;
  member.name = *name;
  member.shown = line.mid(quote, pos - quote).left(300);
  const QByteArray rest = line.mid(pos);
  const QByteArray linkMark = member.kind == 'l' ? QByteArray(" -> ") : QByteArray(" link to ");
  if (member.kind == 'l' || member.kind == 'h') {
    if (!rest.startsWith(linkMark)) return std::nullopt;
    pos += linkMark.size();
    auto target = readQuoted(line, pos);
    if (!target || pos != line.size()) return std::nullopt;
    member.target = *target;
  } else if (!rest.isEmpty()) {
    return std::nullopt;
  }
  if (member.kind == '-') {
    bool ok = false;
    member.size = fields.at(2).toLongLong(&ok);
    if (!ok || member.size < 0) return std::nullopt;
  }
  return member;
}

// A member name as its folders, "." and empty parts dropped; nothing when it
// is absolute or has a ".." part.
std::optional<Path> plainPath(const QByteArray& name) {
  if (name.startsWith('/')) return std::nullopt;
  Path path;
  for (const QByteArray& part : name.split('/')) {
    if (part.isEmpty() || part == ".") continue;
    if (part == "..") return std::nullopt;
    path.append(part);
  }
  return path;
}

QByteArray joined(const Path& path) { return path.join('/'); }

// The archive's links by folder, so that a name is matched against all of
// them in one pass over its parts: looking up every prefix of a name would
// cost its depth times its length, minutes for a listing of deep names.
class LinkTree {
 public:
  static constexpr int none = -1;

  // A symbolic link (with its text) or a hard link to a file (without).
  void add(const QByteArray& name, const std::optional<QByteArray>& text) {
    int node = 0;
    for (const QByteArray& part : name.split('/')) {
      auto found = nodes_[node].children.constFind(part);
      if (found == nodes_[node].children.cend()) {
        nodes_.append(Node{});
        found = nodes_[node].children.insert(part, int(nodes_.size() - 1));
      }
      node = *found;
    }
    nodes_[node].link = true;
    if (text) nodes_[node].text = text;
  }
  // The node of `part` inside the folder `node` (0: the top), or none.
  int child(int node, const QByteArray& part) const {
    if (node == none) return none;
    return nodes_[node].children.value(part, none);
  }
  bool isLink(int node) const { return node != none && nodes_[node].link; }
  const std::optional<QByteArray>& text(int node) const { return node == none ? noText_ : nodes_[node].text; }

 private:
  struct Node {
    QHash<QByteArray, int> children;
    bool link = false;
    std::optional<QByteArray> text;
  };
  QList<Node> nodes_{Node{}};
  std::optional<QByteArray> noText_;
};

// Whether some folder on the way to `path` is one of the archive's links,
// symbolic or hard: tar would write through it.
bool passesThroughLink(const Path& path, const LinkTree& links) {
  int node = 0;
  for (qsizetype i = 0; i + 1 < path.size(); ++i) {
    node = links.child(node, path.at(i));
    if (node == LinkTree::none) return false;
    if (links.isLink(node)) return true;
  }
  return false;
}

// A hard link to a symbolic link is that symbolic link again, its text read
// from the hard link's own folder: each one is added to `links` under its
// own name, so it is judged (and followed) as a symbolic link placed there.
// False when a chain of hard links runs too long or round in a circle.
bool addHardLinksToLinks(QHash<QByteArray, QByteArray>& links, const QHash<QByteArray, QByteArray>& hardLinks) {
  const QHash<QByteArray, QByteArray> symbolic = links;
  for (auto it = hardLinks.cbegin(); it != hardLinks.cend(); ++it) {
    QByteArray target = it.value();
    for (int budget = 40; hardLinks.contains(target); --budget) {
      if (budget == 0) return false;
      target = hardLinks.value(target);
    }
    const auto text = symbolic.constFind(target);
    if (text != symbolic.cend()) links.insert(it.key(), *text);
  }
  return true;
}

// Walks `target` from a folder, following the archive's own links as the
// file system will once they are unpacked. The folder is given by its trail:
// the tree's node of each folder on the way down to it (none off the tree);
// it ends as the trail of where the walk leads. False when the walk leaves
// the top folder or follows too many links.
bool walk(QList<int>& trail, const QByteArray& target, const LinkTree& links, int& budget) {
  if (target.startsWith('/')) return false;
  for (const QByteArray& part : target.split('/')) {
    if (part.isEmpty() || part == ".") continue;
    if (part == "..") {
      if (trail.isEmpty()) return false;
      trail.removeLast();
      continue;
    }
    const int node = links.child(trail.isEmpty() ? 0 : trail.last(), part);
    const std::optional<QByteArray>& text = links.text(node);
    if (!text) {
      trail.append(node);
      continue;
    }
    if (--budget < 0) return false;
    if (!walk(trail, *text, links, budget)) return false;
  }
  return true;
}

QString quoted(const QByteArray& shown) { return QString::fromLatin1(shown); }

}  // namespace

QStringList listingArguments(const QString& archive) {
  // --absolute-names: names and link targets as the archive holds them, not
  // as tar would trim them, so that what climbs out is seen.
  return {QStringLiteral("-tvz"), QStringLiteral("--absolute-names"), QStringLiteral("--numeric-owner"),
          QStringLiteral("--quoting-style=c"), QStringLiteral("-f"), archive};
}

std::optional<Refusal> refusal(const QByteArray& listing, qint64 maxUnpackedBytes) {
  QList<Member> members;
  QHash<QByteArray, QByteArray> links;      // plain name → target, symbolic links
  QHash<QByteArray, QByteArray> hardLinks;  // plain name → plain target
  qint64 total = 0;
  for (const QByteArray& line : listing.split('\n')) {
    if (line.isEmpty()) continue;
    auto member = readLine(line);
    if (!member) return Refusal{InstallFailure::unreadableArchive, QStringLiteral("unreadable listing line: ") + QString::fromLatin1(line.left(300))};
    switch (member->kind) {
      case '-':
      case 'd':
      case 'l':
      case 'h':
        break;
      default:
        return Refusal{InstallFailure::refusedKind, QStringLiteral("member of a refused kind ('%1'): %2")
                                                        .arg(QString(QLatin1Char(member->kind)), quoted(member->shown))};
    }
    const auto path = plainPath(member->name);
    if (!path) return Refusal{InstallFailure::memberOutside, QStringLiteral("member outside the folder: ") + quoted(member->shown)};
    if (member->kind == 'l') links.insert(joined(*path), member->target);
    if (member->kind == 'h') {
      const auto target = plainPath(member->target);
      if (!target)
        return Refusal{InstallFailure::linkOutside, QStringLiteral("hard link to outside the folder: ") + quoted(member->shown)};
      hardLinks.insert(joined(*path), joined(*target));
    }
    total += member->size;
    if (total > maxUnpackedBytes)
      return Refusal{InstallFailure::archiveTooLarge, QStringLiteral("members unpack to more than %1 bytes").arg(maxUnpackedBytes)};
    members.append(std::move(*member));
  }
  if (!addHardLinksToLinks(links, hardLinks))
    return Refusal{InstallFailure::linkOutside, QStringLiteral("hard links in a chain too long")};
  LinkTree tree;
  for (auto it = hardLinks.cbegin(); it != hardLinks.cend(); ++it) tree.add(it.key(), std::nullopt);
  for (auto it = links.cbegin(); it != links.cend(); ++it) tree.add(it.key(), it.value());

  for (const Member& member : std::as_const(members)) {
    const Path path = *plainPath(member.name);
    if (passesThroughLink(path, tree))
      return Refusal{InstallFailure::linkOutside, QStringLiteral("member inside a link: ") + quoted(member.shown)};
    // tar makes a hard link to a symbolic link with link(2), which does not
    // follow it: the new name holds the same text, read from its own folder.
    const auto hardToSymbolic = member.kind == 'h' ? links.constFind(joined(path)) : links.cend();
    if (member.kind == 'l' || hardToSymbolic != links.cend()) {
      QList<int> trail;
      for (qsizetype i = 0; i + 1 < path.size(); ++i) trail.append(tree.child(trail.isEmpty() ? 0 : trail.last(), path.at(i)));
      int budget = 40;
      if (!walk(trail, member.kind == 'l' ? member.target : *hardToSymbolic, tree, budget))
        return Refusal{InstallFailure::linkOutside, QStringLiteral("link leading outside the folder: ") + quoted(member.shown)};
    } else if (member.kind == 'h') {
      if (passesThroughLink(*plainPath(member.target), tree))
        return Refusal{InstallFailure::linkOutside, QStringLiteral("hard link to outside the folder: ") + quoted(member.shown)};
    }
  }
  return std::nullopt;
}

}  // namespace zorva::runtimearchive
