#pragma once

#include "store/CollectionHost.h"
#include "store/CollectionSnapshot.h"
#include "store/Database.h"
#include "store/OpenRegistry.h"

#include <QLockFile>

class KestrovaError;
#include <QString>
#include <functional>
#include <memory>

// The open collection: the one connection on the working copy "run.dat" in the program folder,
// New, Open, Save, Save As, the recent files, the version gate and the unsaved-changes marker.
// The user's file changes only on Save and Save As; everything else works on the copy.
class CollectionFile {
public:
    // Results of an open (Öppna, OpenRecent).
    enum OpenResult { Refused = 0, Opened = 1, Declined = 2 };

    explicit CollectionFile(CollectionHost& host);
    ~CollectionFile();

    // One running program per program folder. False (and a message) when another holds it.
    bool acquireInstanceLock();

    Database& db() { return m_db; }
    bool isConnected() const { return m_db.isOpen(); }

    // Connection on "<name>.dat" in the program folder ("run" or "upgrade"). A failure is reported
    // and ends the program (KestrovaFatal).
    bool ADOLogin(const QString& name);
    void ADOLogout();

    // The menu commands. Each reports its own errors.
    void New();                     // mnuArkiv_Ny
    void Open();                    // mnuArkiv_Öppna: asks for a file through the prompter
    void Save();                    // mnuArkiv_SparaProjekt
    bool SaveAs();                  // mnuArkiv_SparaProjektSom: asks for a name through the prompter
    int mnuRecent(int n);           // mnuRecent1..8

    // Opening a chosen file (the open dialog's OK): working copy, connect, version gate.
    int OpenChosenFile(const QString& path);
    // The save-as dialog's OK with its folder and typed name. False when nothing was written.
    bool SaveAs(const QString& folder, const QString& typedName);

    int Öppna(const QString& path, bool noRecent);
    void Öppna_LaddaData(const QString& path, bool noRecent);
    int OpenRecent(int n);
    void AddRecent(const QString& path);
    void UpdateRecentMenu();
    bool KollaOmSparaProjekt(const QString& message);
    void UpdateStar();
    // Another operation wrote to the working copy.
    void setChanged();

    // Closing the program: release the connection and delete the working files.
    void closeAtExit();

    bool gblnDatabaseChanged = false;
    QString gstrDatabaseName; // file name; "noname.ksv" for a new collection
    QString gstrDatabasePath; // folder, without a final separator

    // Converts an older-format file connected as "upgrade" into a new working copy; true when done.
    using Converter = std::function<bool(CollectionFile&, const QString& version)>;
    void setConverter(Converter converter) { m_converter = std::move(converter); }

    static QString titleFor(const QString& name);
    QString runFile() const;

private:
    QString workFile(const QString& name) const;
    void connect(const QString& name);
    void restorePrevious(bool previousChanged);
    bool saveTo(const QString& target, const QString& context);
    void reportSaveFailure(const KestrovaError& e, const QString& target, const QString& context);
    bool changedOnDisk(const QString& target) const;
    QString userFolder() const;

    CollectionHost& m_host;
    Database m_db;
    std::unique_ptr<QLockFile> m_lock;
    Converter m_converter;
    bool m_changedBeforeOpen = false; // the flag of the collection an open may have to restore
    CollectionSnapshot::Stamp m_openedStamp; // the file as it was when opened or last saved
    std::unique_ptr<OpenRegistry::Mark> m_openMark; // tells our other programs the file is open here
    void markOpen(const QString& path);
    QString m_pendingBackup; // the "jic_" copy taken while opening, until the open succeeds
    QString jicBackupOf(const QString& path) const;
    void keepJicBackup(const QString& path);
    void discardPendingBackup();
};
