/*
 * Checks ZipExtractionClass against archives made by the Python fixture script, which also
 * extracts each one into a reference folder and writes a manifest of entries and refused names.
 * Recorder logs every signal the reader emits, and readTree and expectedTree turn the extracted
 * and reference folders into Trees that compareTrees matches path by path. Other cases build
 * archives with ZipWriter or patch bytes of stored_py to damage its directory. initTestCase must
 * succeed before any case runs, because each case reads files under m_out.
 */
#include "archive/ArchiveFixtures.h"
#include "archive/ZipExtractionClass.h"
#include "archive/ZipWriter.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using namespace kestrova;

using ArchiveFixtures::readFile;
using ArchiveFixtures::writeFile;

namespace {

// What one ZipExtractionClass reported.
struct Recorder {
    // Each Status text in the order it was emitted.
    QStringList statuses;
    // ZipError numbers in emission order; descriptions holds the matching texts at the same index.
    QList<int> errors;
    QStringList descriptions;
    // One percent value per Progress call, so its size is the number of entries reported so far.
    QList<int> progress;
    int cancelAfter = -1; // entries after which Progress asks to cancel

    // The connections have no context object, so they stay while zip lives; each test keeps the
    // Recorder alive until its last call on zip.
    explicit Recorder(ZipExtractionClass& zip) {
        QObject::connect(&zip, &ZipExtractionClass::Status,
                         [this](const QString& text) { statuses << text; });
        QObject::connect(&zip, &ZipExtractionClass::ZipError, [this](int number, const QString& text) {
            errors << number;
            descriptions << text;
        });
        QObject::connect(&zip, &ZipExtractionClass::Progress, [this](int percent, bool& cancel) {
            progress << percent;
            // Every call assigns cancel, so it is true only on the call whose count equals
            // cancelAfter. With cancelAfter 2, the second call (40 in a five-entry run) cancels,
            // and with -1 no call ever does.
            cancel = progress.size() == cancelAfter;
        });
    }

    // A sorted copy lets rows state the error numbers without depending on the order in which
    // entries fail.
    QList<int> sortedErrors() const {
        QList<int> sorted = errors;
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }
};

// Files with their contents and folders, by path relative to the root. Links are recorded as
// files whose content names the link, so that one never passes for the file it points to.
struct Tree {
    // Keys are paths relative to the root with '/' separators; QMap keeps them sorted, so
    // comparing keys() compares the sets of paths.
    QMap<QString, QByteArray> files;
    // A QSet has no stable order, so compareTrees sorts the folders before comparing.
    QSet<QString> folders;

    // Adds every ancestor folder of a path. "sub/dir/data.bin" adds "sub/dir" and then "sub",
    // while a name without '/' adds nothing. This matches readTree, which sees every folder on
    // disk.
    void addParents(QString path) {
        while (path.contains(u'/')) {
            path = path.left(path.lastIndexOf(u'/'));
            folders << path;
        }
    }
};

// Links are checked before folders, so a link to a folder is recorded as a file naming its target
// and the walk does not enter it.
Tree readTree(const QString& root) {
    Tree tree;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString path = QDir(root).relativeFilePath(info.filePath());
        if (info.isSymLink())
            tree.files[path] = "link to " + info.symLinkTarget().toUtf8();
        else if (info.isDir())
            tree.folders << path;
        else
            tree.files[path] = readFile(info.filePath());
    }
    return tree;
}

// Lets a data row write list({4, 17}) where a QList<int> column is expected.
QList<int> list(std::initializer_list<int> numbers) {
    return QList<int>(numbers);
}

} // namespace

class tst_ZipExtraction : public QObject {
    Q_OBJECT

    QTemporaryDir m_fixtures;
    QString m_out;      // the archives, references and manifests
    QString m_absolute; // where an absolute entry name points; must never appear

    QString archive(const QString& name) const { return m_out + u'/' + name + QStringLiteral(".zip"); }

    // What Python extracted of an archive, without the entries that the reader must refuse.
    Tree expectedTree(const QString& name) const {
        // The manifest's "refused" array names entries the reader must reject, and "entries" maps
        // each entry name to the path Python extracted, or null when it wrote nothing.
        const QJsonObject manifest =
            QJsonDocument::fromJson(readFile(m_out + u'/' + name + QStringLiteral(".json"))).object();
        QSet<QString> refused;
        for (const QJsonValue& entry : manifest[QStringLiteral("refused")].toArray())
            refused << entry.toString();
        const QString ref = m_out + u'/' + name + QStringLiteral(".ref/");
        const QJsonObject entries = manifest[QStringLiteral("entries")].toObject();
        Tree tree;
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            // A refused entry is dropped even if Python extracted it, and a null value has nothing
            // to compare.
            if (refused.contains(it.key()) || it.value().isNull())
                continue;
            const QString path = it.value().toString();
            // Whether the expected entry is a folder or a file is decided by what Python left at
            // that path in the reference folder.
            if (QFileInfo(ref + path).isDir())
                tree.folders << path;
            else
                tree.files[path] = readFile(ref + path);
            tree.addParents(path);
        }
        return tree;
    }

    // QCOMPARE inside this helper returns only from the helper; the test is still marked failed.
    // The keys are compared first, so a missing or extra file shows up as a list of paths before
    // any content check.
    static void compareTrees(const Tree& actual, const Tree& expected) {
        QCOMPARE(actual.files.keys(), expected.files.keys());
        for (auto it = expected.files.begin(); it != expected.files.end(); ++it)
            QVERIFY2(actual.files[it.key()] == it.value(), qPrintable(it.key() + QStringLiteral(" differs")));
        QStringList actualFolders(actual.folders.begin(), actual.folders.end());
        QStringList expectedFolders(expected.folders.begin(), expected.folders.end());
        actualFolders.sort();
        expectedFolders.sort();
        QCOMPARE(actualFolders, expectedFolders);
    }

private slots:
    // The script receives the output folder and the absolute path, so it can build an entry that
    // names that path; producers checks that the path never appears.
    void initTestCase() {
        QVERIFY(m_fixtures.isValid());
        m_out = m_fixtures.filePath(QStringLiteral("out"));
        m_absolute = m_fixtures.filePath(QStringLiteral("absolute"));
        const QString error = ArchiveFixtures::run({QStringLiteral("archives"), m_out, m_absolute});
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    // Every archive extracted with paths and compared with Python's extraction file by file; a
    // refused entry leaves nothing behind, inside the target folder or outside it.
    void producers_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QList<int>>("errors");
        // These archives must extract completely with no error at all.
        const QStringList clean = {
            "stored_py",       "stored_infozip",      "deflated_py", "deflated_infozip", "comment_py",
            "comment_infozip", "fake_end_in_comment", "streamed_py", "streamed_infozip", "empty_py"};
        for (const QString& name : clean)
            QTest::newRow(qPrintable(name)) << name << true << QList<int>();
        // 4: unsupported (zip64, encryption, other methods, links); 5: damaged data; 14: unsafe
        // name; 17: the closing count of failed entries.
        QTest::newRow("zip64_py") << "zip64_py" << false << list({4, 17});
        // Two errors of 4 mean two entries failed, since FailedEntries is checked as the error
        // count without the closing 17.
        QTest::newRow("zip64_infozip") << "zip64_infozip" << false << list({4, 4, 17});
        QTest::newRow("zip64_stdin_infozip") << "zip64_stdin_infozip" << false << list({4, 17});
        QTest::newRow("encrypted_infozip") << "encrypted_infozip" << false << list({4, 17});
        QTest::newRow("bzip2_py") << "bzip2_py" << false << list({4, 17});
        QTest::newRow("bzip2_infozip") << "bzip2_infozip" << false << list({4, 17});
        QTest::newRow("flipped_stored") << "flipped_stored" << false << list({5, 17});
        QTest::newRow("flipped_deflated") << "flipped_deflated" << false << list({5, 17});
        // Six unsafe names, six failed entries, then the closing 17.
        QTest::newRow("traversal_py") << "traversal_py" << false << list({14, 14, 14, 14, 14, 14, 17});
        QTest::newRow("symlink_infozip") << "symlink_infozip" << false << list({4, 17});
    }

    void producers() {
        QFETCH(QString, name);
        QFETCH(bool, result);
        QFETCH(QList<int>, errors);
        QTemporaryDir work;
        const QString target = work.filePath(QStringLiteral("target"));

        ZipExtractionClass zip;
        Recorder recorder(zip);
        QVERIFY(zip.OpenZip(archive(name)));
        QCOMPARE(zip.Extract(target, true, false), result);
        QCOMPARE(recorder.sortedErrors(), errors);
        // On failure one reported error is the closing 17 and is not an entry. For traversal_py,
        // seven errors give six failed entries.
        QCOMPARE(zip.FailedEntries(), int(errors.size()) - (result ? 0 : 1));
        compareTrees(readTree(target), expectedTree(name));
        // Only the target folder may exist in the work folder, so a refused entry cannot have
        // written beside it.
        QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("target")});
        QVERIFY(!QFileInfo::exists(m_absolute));
    }

    // Without PreservePath every file lands in the folder itself under its own name.
    void withoutPaths() {
        QTemporaryDir work;
        ZipExtractionClass zip;
        Recorder recorder(zip);
        QVERIFY(zip.OpenZip(archive(QStringLiteral("deflated_infozip"))));
        // The second argument is PreservePath, off here, and the third is Overwrite.
        QVERIFY(zip.Extract(work.path(), false, false));
        QVERIFY(recorder.errors.isEmpty());
        Tree expected;
        // Each expected file keeps only the name after its last '/', so "sub/notes.txt" becomes
        // "notes.txt". No folders are expected, so the run must create none.
        for (const auto& [path, content] :
             expectedTree(QStringLiteral("deflated_infozip")).files.asKeyValueRange())
            expected.files[path.mid(path.lastIndexOf(u'/') + 1)] = content;
        compareTrees(readTree(work.path()), expected);
    }

    // Entries made on Unix keep their executable bits, within what the user's umask lets a new file
    // have; setuid, setgid, sticky and write bits of the entry are never applied.
    void unixPermissions() {
        QTemporaryDir work;
        ZipWriter writer;
        // The third argument is the Unix mode stored with the entry.
        writer.add(QStringLiteral("bin/run"), "#!/bin/sh\n", 0755);
        writer.add(QStringLiteral("bin/all"), "x", 0777);
        writer.add(QStringLiteral("data.txt"), "text", 0644);
        QFile file(work.filePath(QStringLiteral("p.zip")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(writer.finish());
        file.close();
        ZipExtractionClass zip;
        QVERIFY(zip.OpenZip(file.fileName()));
        const QString out = work.filePath(QStringLiteral("out"));
        QVERIFY(zip.Extract(out, true, false));
        const auto perms = [&](const char* name) {
            return QFile::permissions(out + u'/' + QLatin1String(name));
        };
        // The 0755 entry keeps its owner execute bit.
        QVERIFY(perms("bin/run") & QFile::ExeOwner);
        // A 0644 entry gets no execute bit for anyone.
        QVERIFY(!(perms("data.txt") & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther)));
        // A new file carries the umask (0644 under the usual 022); the entry's 0777 does not widen it.
        QCOMPARE(perms("bin/all") & (QFile::WriteGroup | QFile::WriteOther),
                 perms("data.txt") & (QFile::WriteGroup | QFile::WriteOther));
        // The extracted script must be executable by the user running the test, not only carry the
        // bit.
        QVERIFY(QFileInfo(out + QStringLiteral("/bin/run")).isExecutable());
    }

    // An existing file is replaced only with Overwrite, and only by data proven good.
    void existingFile_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("existing"); // "file", "read-only" or "folder"
        QTest::addColumn<bool>("overwrite");
        QTest::addColumn<QList<int>>("errors");
        // 11 is the error for an existing file kept because Overwrite is off.
        QTest::newRow("kept without Overwrite") << "stored_py"
                                                << "hello.txt"
                                                << "file" << false << list({11, 17});
        QTest::newRow("replaced with Overwrite") << "stored_py"
                                                 << "hello.txt"
                                                 << "file" << true << list({});
        // Overwrite is on, yet the damaged data (error 5) must not replace the old content, so
        // data is checked before anything existing is replaced.
        QTest::newRow("kept from a damaged stored entry") << "flipped_stored"
                                                          << "victim.txt"
                                                          << "file" << true << list({5, 17});
        QTest::newRow("kept from a damaged deflated entry") << "flipped_deflated"
                                                            << "victim.txt"
                                                            << "file" << true << list({5, 17});
        // 12 covers both a read-only file and a folder that stands where the file should go.
        QTest::newRow("read-only file") << "stored_py"
                                        << "hello.txt"
                                        << "read-only" << true << list({12, 17});
        QTest::newRow("folder in the way") << "stored_py"
                                           << "hello.txt"
                                           << "folder" << true << list({12, 17});
    }

    void existingFile() {
        QFETCH(QString, name);
        QFETCH(QString, entry);
        QFETCH(QString, existing);
        QFETCH(bool, overwrite);
        QFETCH(QList<int>, errors);
        QTemporaryDir work;
        const QString path = work.filePath(entry);
        if (existing == QLatin1String("folder")) {
            // The folder gets a child, so it cannot be swapped for the file.
            QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
        } else {
            writeFile(path, "old content");
            if (existing == QLatin1String("read-only"))
                QFile::setPermissions(path, QFileDevice::ReadOwner);
        }

        ZipExtractionClass zip;
        Recorder recorder(zip);
        QVERIFY(zip.OpenZip(archive(name)));
        // Extract returns true exactly when the row expects no error.
        QCOMPARE(zip.Extract(work.path(), true, overwrite), errors.isEmpty());
        QCOMPARE(recorder.sortedErrors(), errors);

        Tree expected = expectedTree(name);
        const bool replaced = errors.isEmpty();
        // With a folder in the way, the tree keeps the folder and its child instead of the entry's
        // file.
        if (existing == QLatin1String("folder")) {
            expected.files.remove(entry);
            expected.folders << entry << entry + QStringLiteral("/inside");
        } else if (!replaced) {
            expected.files[entry] = "old content";
        }
        compareTrees(readTree(work.path()), expected);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // An existing file is replaced only when the data of the whole run is on disk: while entries are
    // still coming it keeps its content, whereas a new file is in place at once. A run that is
    // cancelled still finishes the entries it wrote, and leaves no temporary file.
    void existingFilesReplacedAtTheEnd_data() {
        QTest::addColumn<int>("cancelAfter");
        // -1 never matches a Progress count, so the run is never cancelled.
        QTest::newRow("whole run") << -1;
        QTest::newRow("cancelled after the second entry") << 2;
    }
    void existingFilesReplacedAtTheEnd() {
        QFETCH(int, cancelAfter);
        QTemporaryDir work;
        const QString hello = work.filePath(QStringLiteral("hello.txt"));
        writeFile(hello, "old content");
        ZipExtractionClass zip;
        Recorder recorder(zip);
        recorder.cancelAfter = cancelAfter;
        QList<QByteArray> helloDuringRun;
        QList<bool> notesDuringRun;
        // Entries in order: hello.txt, sub/notes.txt, then the rest (a folder among them).
        QObject::connect(&zip, &ZipExtractionClass::Progress, [&](int, bool&) {
            helloDuringRun << readFile(hello);
            notesDuringRun << QFileInfo::exists(work.filePath(QStringLiteral("sub/notes.txt")));
        });
        QVERIFY(zip.OpenZip(archive(QStringLiteral("stored_py"))));
        // A cancelled run reports failure but still raises no error signal.
        QCOMPARE(zip.Extract(work.path(), true, true), cancelAfter < 0);
        QVERIFY(recorder.errors.isEmpty());
        // At least the two reports after hello.txt and sub/notes.txt must have been taken.
        QVERIFY(helloDuringRun.size() >= 2);
        // Every snapshot, including the one after the last entry, still holds the old hello.txt,
        // so the replacement happens after the last Progress.
        for (const QByteArray& content : helloDuringRun)
            QCOMPARE(content, QByteArray("old content"));
        // After hello.txt the new sub/notes.txt does not exist yet; after its own entry it does. A
        // new file is therefore written in place immediately.
        QCOMPARE(notesDuringRun.mid(0, 2), (QList<bool>{false, true}));

        Tree expected = expectedTree(QStringLiteral("stored_py"));
        // A run cancelled after two entries holds only hello.txt, now replaced, sub/notes.txt and
        // their folder "sub".
        if (cancelAfter > 0) {
            for (const char* later : {"sub/dir/data.bin", "big.txt", "empty.txt", "\u00c5sa.txt"})
                expected.files.remove(later);
            expected.folders = {QStringLiteral("sub")};
        }
        // Any leftover temporary file would be an extra key in readTree, so this comparison also
        // proves nothing was left behind.
        compareTrees(readTree(work.path()), expected);
    }

    // A link in the target folder is never followed: not as a folder on the way, not as the file.
    void linksInTheFolder() {
        QTemporaryDir work;
        const QString target = work.filePath(QStringLiteral("target"));
        const QString outside = work.filePath(QStringLiteral("outside"));
        QVERIFY(QDir().mkpath(target) && QDir().mkpath(outside));
        writeFile(outside + QStringLiteral("/victim"), "outside");
        // "sub" in the target is a link to the outside folder, and "hello.txt" is a link to the
        // outside file.
        QVERIFY(QFile::link(outside, target + QStringLiteral("/sub")));
        QVERIFY(QFile::link(outside + QStringLiteral("/victim"), target + QStringLiteral("/hello.txt")));

        ZipExtractionClass zip;
        Recorder recorder(zip);
        QVERIFY(zip.OpenZip(archive(QStringLiteral("stored_py"))));
        // Overwrite is on, yet the run fails because of the entries under the linked "sub".
        QVERIFY(!zip.Extract(target, true, true));
        QCOMPARE(recorder.sortedErrors(), list({14, 14, 17})); // sub/notes.txt, sub/dir/data.bin
        QCOMPARE(readTree(outside).files.keys(), QStringList{QStringLiteral("victim")});
        QCOMPARE(readFile(outside + QStringLiteral("/victim")), QByteArray("outside"));
        // hello.txt became a regular file holding the entry's data, so the link was replaced
        // rather than written through.
        QVERIFY(!QFileInfo(target + QStringLiteral("/hello.txt")).isSymLink());
        QCOMPARE(readFile(target + QStringLiteral("/hello.txt")), QByteArray("Hello, collector!\n"));
    }

    void openZip_data() {
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::addColumn<bool>("opens");
        QTest::addColumn<int>("error");
        const QByteArray zip = readFile(archive(QStringLiteral("stored_py")));
        // The position of the last end-of-central-directory signature, which the patched rows
        // below take their offsets from.
        const qsizetype end = zip.lastIndexOf("PK\x05\x06");

        // Empty content means no file is written, which gives error 10 rather than 2.
        QTest::newRow("missing") << QByteArray() << false << 10;
        QTest::newRow("not a zip") << QByteArray("This is no archive, just some text.") << false << 2;
        // The bare four-byte signature is shorter than the 22-byte end record.
        QTest::newRow("shorter than an end record") << QByteArray("PK\x05\x06", 4) << false << 2;
        QTest::newRow("truncated") << zip.left(zip.size() - 5) << false << 2;
        // 70000 bytes is more than the largest ZIP comment of 65535 bytes plus the record, so the
        // end record lies beyond the search.
        QTest::newRow("end record beyond the search") << zip + QByteArray(70000, 'x') << false << 2;
        // 100 junk bytes after the record still leave it within reach, and the archive opens and
        // extracts cleanly.
        QTest::newRow("junk after the end record") << zip + QByteArray(100, 'x') << true << 0;
        QByteArray outside = zip;
        // The directory offset is the four-byte little-endian field at bytes 16 to 19; setting its
        // top byte to 0x7F makes it near 2 GiB.
        outside[end + 19] = char(0x7F); // central directory offset far beyond the file
        QTest::newRow("directory beyond the file") << outside << false << 2;
        QByteArray crowded = zip;
        // Bytes 8 and 10 hold the high bytes of the two entry counts, so each count becomes at
        // least 0xF000, which is 61440 entries. At 46 bytes or more per header, the directory has
        // no room for them.
        crowded[end + 10] = char(0xF0); // more entries than the directory can hold
        crowded[end + 8] = char(0xF0);
        QTest::newRow("more entries than room") << crowded << false << 2;
    }

    void openZip() {
        QFETCH(QByteArray, content);
        QFETCH(bool, opens);
        QFETCH(int, error);
        QTemporaryDir work;
        const QString path = work.filePath(QStringLiteral("test.zip"));
        if (!content.isEmpty())
            writeFile(path, content);

        ZipExtractionClass zip;
        Recorder recorder(zip);
        QCOMPARE(zip.OpenZip(path), opens);
        if (opens) {
            QVERIFY(zip.Extract(work.filePath(QStringLiteral("target")), true, false));
            QVERIFY(recorder.errors.isEmpty());
            return;
        }
        // A failed open stops after its first status; "Zip Opened" is never sent.
        QCOMPARE(recorder.statuses, QStringList{QStringLiteral("Opening Zip")});
        QCOMPARE(recorder.errors, list({error}));
        const QString what =
            error == 10 ? QStringLiteral(" doesn't exist") : QStringLiteral(" is not a Zip file");
        QCOMPARE(recorder.descriptions.first(), QStringLiteral("The file ") + path + what);
        // Extract after a failed open reports 3 and must not create the target folder.
        QVERIFY(!zip.Extract(work.filePath(QStringLiteral("target")), true, false));
        QCOMPARE(recorder.errors.last(), 3);
        QCOMPARE(recorder.descriptions.last(), QStringLiteral("There is no Zip File Open"));
        QVERIFY(!QFileInfo::exists(work.filePath(QStringLiteral("target"))));
    }

    // A directory that promises more than it holds, or entries whose data is not where the
    // directory says: the readable entries are extracted, the rest fail.
    void damagedDirectory_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QList<int>>("errors");
        QTest::addColumn<QString>("missing"); // the file that must not be written
        const QByteArray zip = readFile(archive(QStringLiteral("stored_py")));
        const qsizetype end = zip.lastIndexOf("PK\x05\x06");
        // The first central directory header, the one for hello.txt, as the name check at its
        // offset 46 confirms before any byte is patched.
        const qsizetype hello = zip.indexOf("PK\x01\x02");
        QCOMPARE(zip.mid(hello + 46, 9), QByteArray("hello.txt"));

        QByteArray extra = zip;
        // Both entry counts grow by one, so the directory claims an entry it does not hold. That
        // entry fails with 2, and every real file is still extracted.
        extra[end + 8] = char(extra[end + 8] + 1);
        extra[end + 10] = char(extra[end + 10] + 1);
        QTest::newRow("one entry more than written") << extra << list({2, 17}) << QString();
        QByteArray local = zip;
        // Byte 42 is the low byte of hello.txt's local header offset, which is 0 for the first
        // entry; 1 points inside that header, so its data is rejected with 5.
        local[hello + 42] = char(1); // local header offset into the first entry's header
        QTest::newRow("local header misplaced") << local << list({5, 17}) << "hello.txt";
        QByteArray size = zip;
        // The compressed size (bytes 20 to 23) and the uncompressed size (24 to 27) get their low
        // three bytes set. With a top byte of 0 for an 18-byte file, each becomes 0x000FFFFF,
        // which is 1048575 bytes.
        size[hello + 20] = size[hello + 24] = char(0xFF);
        size[hello + 21] = size[hello + 25] = char(0xFF);
        size[hello + 22] = size[hello + 26] = char(0x0F);
        QTest::newRow("data runs into the directory") << size << list({5, 17}) << "hello.txt";
    }

    void damagedDirectory() {
        QFETCH(QByteArray, content);
        QFETCH(QList<int>, errors);
        QFETCH(QString, missing);
        QTemporaryDir work;
        writeFile(work.filePath(QStringLiteral("test.zip")), content);
        ZipExtractionClass zip;
        Recorder recorder(zip);
        QVERIFY(zip.OpenZip(work.filePath(QStringLiteral("test.zip"))));
        QVERIFY(!zip.Extract(work.filePath(QStringLiteral("target")), true, false));
        QCOMPARE(recorder.sortedErrors(), errors);
        // Only the damaged entry fails; in the first row the missing name is empty, so no file is
        // removed from the expected tree.
        QCOMPARE(zip.FailedEntries(), 1);

        Tree expected = expectedTree(QStringLiteral("stored_py"));
        expected.files.remove(missing);
        compareTrees(readTree(work.filePath(QStringLiteral("target"))), expected);
    }

    void statusAndProgress() {
        QTemporaryDir work;
        ZipExtractionClass zip;
        Recorder recorder(zip);
        // empty_py has five entries, so each one advances progress by 20 percent.
        QVERIFY(zip.OpenZip(archive(QStringLiteral("empty_py"))));
        QVERIFY(zip.Extract(work.path(), true, false));
        zip.CloseZip();
        // Each entry's status is "Extracting ...\" plus its name as stored, with folders ending in
        // '/'.
        QCOMPARE(recorder.statuses,
                 QStringList({"Opening Zip", "Zip Opened", "Extracting Files", "Extracting ...\\empty.txt",
                              "Extracting ...\\folder/", "Extracting ...\\folder/inner/",
                              "Extracting ...\\folder/empty2.txt", "Extracting ...\\folder/file.txt",
                              "Extraction Complete", "Zip Closed"}));
        QCOMPARE(recorder.progress, list({20, 40, 60, 80, 100}));
        QVERIFY(recorder.errors.isEmpty());
        // After CloseZip the reader has no archive, so Extract reports 3.
        QVERIFY(!zip.Extract(work.path(), true, false));
        QCOMPARE(recorder.errors, list({3}));
    }

    void cancel() {
        QTemporaryDir work;
        ZipExtractionClass zip;
        Recorder recorder(zip);
        recorder.cancelAfter = 2;
        QVERIFY(zip.OpenZip(archive(QStringLiteral("empty_py"))));
        // Cancelling after the second entry leaves empty.txt and the empty folder, writes nothing
        // more, and reports failure.
        QVERIFY(!zip.Extract(work.path(), true, false));
        QCOMPARE(recorder.progress, list({20, 40}));
        QVERIFY(!recorder.statuses.contains(QStringLiteral("Extraction Complete")));
        QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList({"empty.txt", "folder"}));
        QVERIFY(QDir(work.filePath(QStringLiteral("folder"))).isEmpty());
    }

    // A handler that closes the archive (the window processes events between entries) ends the run.
    void closedByAHandler() {
        QTemporaryDir work;
        ZipExtractionClass zip;
        Recorder recorder(zip);
        QObject::connect(&zip, &ZipExtractionClass::Status, [&](const QString& text) {
            if (text == QLatin1String("Extracting ...\\folder/"))
                zip.CloseZip();
        });
        QVERIFY(zip.OpenZip(archive(QStringLiteral("empty_py"))));
        QVERIFY(!zip.Extract(work.path(), true, false));
        QCOMPARE(recorder.progress, list({20, 40}));
        QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList({"empty.txt", "folder"}));
    }

    void folderCannotBeMade() {
        QTemporaryDir work;
        writeFile(work.filePath(QStringLiteral("file")), "a file, not a folder");
        const QString target = work.filePath(QStringLiteral("file/target"));
        ZipExtractionClass zip;
        Recorder recorder(zip);
        QVERIFY(zip.OpenZip(archive(QStringLiteral("stored_py"))));
        // The target lies under a regular file, so the folder cannot be made. Only 13 is reported,
        // with no closing 17, because no entry was attempted.
        QVERIFY(!zip.Extract(target, true, false));
        QCOMPARE(recorder.errors, list({13}));
        QCOMPARE(recorder.descriptions, QStringList{QStringLiteral("Can't create the folder ") + target});
    }

    // The caps count declared sizes, so nothing beyond them is inflated or written.
    void limits_data() {
        QTest::addColumn<qint64>("entryCap");
        QTest::addColumn<qint64>("totalCap");
        QTest::addColumn<QStringList>("refused");
        // 1 GiB is far above any entry size here, so it leaves one cap out of play.
        const qint64 plenty = qint64(1) << 30;
        // Entries in order: hello.txt 18 bytes, sub/notes.txt 3000, sub/dir/data.bin 5000,
        // big.txt 300000, empty.txt 0, Åsa.txt 15.
        QTest::newRow("per entry") << qint64(100000) << plenty << QStringList{"big.txt"};
        // 18 + 3000 + 5000 makes 8018; big.txt would pass 8020 and is refused without being
        // counted. empty.txt adds 0, and Åsa.txt would reach 8033, so it is refused too.
        QTest::newRow("in total") << plenty << qint64(8020) << QStringList{"big.txt", "\u00c5sa.txt"};
    }

    void limits() {
        QFETCH(qint64, entryCap);
        QFETCH(qint64, totalCap);
        QFETCH(QStringList, refused);
        QTemporaryDir work;
        ZipExtractionClass zip;
        Recorder recorder(zip);
        zip.setLimits(entryCap, totalCap);
        QVERIFY(zip.OpenZip(archive(QStringLiteral("stored_py"))));
        // Refused entries make the whole run fail, although every other file is written.
        QVERIFY(!zip.Extract(work.path(), true, false));
        // Each refused entry raises exactly one error 15.
        QCOMPARE(recorder.errors.count(15), refused.size());
        Tree expected = expectedTree(QStringLiteral("stored_py"));
        for (const QString& name : refused)
            expected.files.remove(name);
        compareTrees(readTree(work.path()), expected);
    }
};

// The test runs with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(tst_ZipExtraction)
#include "tst_ZipExtraction.moc"
