#pragma once
// The patient and study-data dialogs over a database in a temporary folder,
// wired to each other as the workstation wires them; prompts scripted,
// nested modal dialogs operated by a driver.
#include "app/ui/fPatientData.h"
#include "app/ui/fPatientList.h"
#include "app/ui/fStudyData.h"
#include "model/holterDatabase.h"
#include "model/rawFileHolterDatabase.h"
#include "support/modalDriver.h"
#include "support/qtApp.h"
#include "support/scriptedMessages.h"
#include "support/tempDir.h"
#include "support/typeLabels.h"

#include <QDialog>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>

// The patient dialogs a study-data dialog opens.
inline TFormStudyData::PatientDialogs patientDialogs(TFormPatientList& list, TFormPatientData& data)
{
    return {[&list]() -> TFormPatientList& { return list; }, [&data]() -> TFormPatientData& { return data; }};
}

struct PatientDialogsTest : ::testing::Test {
    QApplication& qapp = testApp();
    ScopedTypeLabels labels;
    TempDir dir;
    TRawFileHolterDatabase db{dir.path() / "HOLTER.DB", dir.path() / "settings.ini"};
    ScriptedMessages prompts;
    TFormPatientData patientData;
    TFormPatientList patientList{&db, patientData};
    TFormStudyData studyData{&db, patientDialogs(patientList, patientData)};
    ModalDriver driver;
    // A step that fails leaves its dialog up: close it rather than hang.
    QTimer watchdog;

    // The user's regional formats: day first, 24-hour clock.
    QLocale previousLocale;

    PatientDialogsTest()
    {
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [this] {
            ADD_FAILURE() << "a dialog stayed open; prompts: " << prompts.texts.size();
            for (const std::string& t : prompts.texts)
                ADD_FAILURE() << t;
            while (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                modal->done(2);
        });
        watchdog.start(15000);
    }
    ~PatientDialogsTest() override { QLocale::setDefault(previousLocale); }

    // A click that opens a modal dialog must come from the event loop, not
    // from inside a driver step.
    static void later(std::function<void()> f) { QTimer::singleShot(0, std::move(f)); }
    static void clickLater(QPushButton* button)
    {
        later([button] { button->click(); });
    }

    PatientData addPatient(const std::string& name, const std::string& surname, const std::string& hospitalID,
                           const std::string& city = "")
    {
        PatientData p;
        p.name = name;
        p.surname = surname;
        p.hospitalID = hospitalID;
        p.city = city;
        db.addPatient(p);
        return p;
    }

    // Selects the list's row of a patient number; false when none shows it.
    static bool selectPatient(TFormPatientList& list, int id)
    {
        for (int i = 0; i < list.listPatients->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = list.listPatients->topLevelItem(i);
            if (item->text(0).toInt() == id) {
                list.listPatients->setCurrentItem(item);
                item->setSelected(true);
                return true;
            }
        }
        return false;
    }
    static std::vector<int> listed(TFormPatientList& list)
    {
        std::vector<int> ids;
        for (int i = 0; i < list.listPatients->topLevelItemCount(); ++i)
            ids.push_back(list.listPatients->topLevelItem(i)->text(0).toInt());
        return ids;
    }
};
