// The patient list and the patient data dialog keep the patient table.
#include "patientDialogs_fixture.h"

#include "support/database.h"
#include "support/shots.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

namespace {

const std::string kDeleteQuestion =
    "ATENCIÓN: se eliminarán los datos del paciente seleccionado. Sólo se recomienda hacer esto si el paciente no "
    "tiene estudios asociados. ¿Desea eliminar los datos del paciente?";

} // namespace

TEST_F(PatientDialogsTest, PatientsAreCreatedEditedDeletedAndChosenFromTheList)
{
    const PatientData perez = addPatient("Ana", "pérez", "HC-7", "Rosario");
    const PatientData gomez = addPatient("Luis", "Gomez", "HC-3");
    const PatientData alba = addPatient("Eva", "alba", "HC-9");
    int newId = 0;

    driver.then([&](QWidget& modal) { 
        ASSERT_EQ(&modal, &patientList);
        EXPECT_EQ(listed(patientList), (std::vector<int>{perez.id, gomez.id, alba.id}));
        // Nothing selected: Aceptar, Modificar and Eliminar are off and a
        // double click does nothing.
        for (QAction* a : {patientList.ActionOK, patientList.ActionEdit, patientList.ActionDelete})
            EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
        EXPECT_TRUE(patientList.ActionNew->isEnabled());
        EXPECT_FALSE(patientList.btEdit->isEnabled());
        emit patientList.listPatients->itemDoubleClicked(nullptr, 0);
        EXPECT_TRUE(patientList.isVisible());
        clickLater(patientList.btNew);
    });
    driver.then([&](QWidget& modal) { 
        // "Nuevo...": empty inputs, accepted as they are.
        ASSERT_EQ(&modal, &patientData);
        EXPECT_EQ(patientData.edName->text(), "");
        EXPECT_EQ(patientData.edPhoneNumber->text(), "");
        patientData.btOK->click();
    });
    driver.then([&](QWidget&) { 
        const auto patients = patientsOf(db);
        ASSERT_EQ(patients.size(), 4u);
        newId = patients.back().id;
        EXPECT_EQ(newId, alba.id + 1);
        EXPECT_EQ(patients.back().name, "");
        EXPECT_EQ(listed(patientList).back(), newId);
        EXPECT_TRUE(patientList.listPatients->selectedItems().isEmpty());
        EXPECT_FALSE(patientList.ActionOK->isEnabled());
        ASSERT_TRUE(selectPatient(patientList, perez.id));
        EXPECT_TRUE(patientList.ActionEdit->isEnabled());
        clickLater(patientList.btEdit);
    });
    driver.then([&](QWidget&) { 
        // The stored record, also the fields the list does not show.
        EXPECT_EQ(patientData.edCity->text(), "Rosario");
        EXPECT_EQ(patientData.edSurname->text(), "pérez");
        patientData.edName->setText("Ana María");
        testsupport::saveShot(patientData, "FormPatientData");
        patientData.btOK->click();
    });
    driver.then([&](QWidget&) { 
        EXPECT_EQ(patientsOf(db)[0].name, "Ana María");
        EXPECT_EQ(patientsOf(db)[0].city, "Rosario");
        EXPECT_EQ(patientsOf(db)[0].id, perez.id);
        EXPECT_TRUE(patientList.listPatients->selectedItems().isEmpty());
        // "Modificar..." then "Cancelar": nothing changes.
        ASSERT_TRUE(selectPatient(patientList, gomez.id));
        clickLater(patientList.btEdit);
    });
    driver.then([&](QWidget&) { 
        patientData.edName->setText("changed");
        patientData.btCancel->click();
    });
    driver.then([&](QWidget&) { 
        EXPECT_EQ(patientsOf(db)[1].name, "Luis");
        // Surname order, ascending on every click; only a-z fold.
        patientList.listPatients->header()->sectionClicked(1);
        patientList.listPatients->header()->sectionClicked(1);
        EXPECT_EQ(patientList.getSortColumn(), 1);
        EXPECT_EQ(listed(patientList), (std::vector<int>{newId, alba.id, gomez.id, perez.id}));
        testsupport::saveShot(patientList, "FormPatientList");
        // Eliminar: refused, then confirmed.
        ASSERT_TRUE(selectPatient(patientList, alba.id));
        patientList.btDelete->click();
        EXPECT_EQ(patientsOf(db).size(), 4u);
        prompts.answers = {holter::IUserMessages::Yes};
        patientList.btDelete->click();
        EXPECT_EQ(prompts.texts, (std::vector<std::string>{kDeleteQuestion, kDeleteQuestion}));
        EXPECT_EQ(patientsOf(db).size(), 3u);
        // Refilled in the database's order, nothing selected.
        EXPECT_EQ(listed(patientList), (std::vector<int>{perez.id, gomez.id, newId}));
        EXPECT_FALSE(patientList.ActionDelete->isEnabled());
        ASSERT_TRUE(selectPatient(patientList, gomez.id));
        emit patientList.listPatients->itemDoubleClicked(patientList.listPatients->currentItem(), 0);
    });
    EXPECT_EQ(patientList.exec(), mrOk);
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_EQ(patientList.patientId, gomez.id);
    EXPECT_EQ(patientList.patientSurname, "Gomez");
    EXPECT_EQ(patientList.patientName, "Luis");
    EXPECT_EQ(patientList.patientHospitalID, "HC-3");

    // Shown again: refilled in the database's order, the sort column kept.
    QTest::qWait(20); // the driver sees the dialog down
    driver.then([&](QWidget&) { 
        EXPECT_EQ(listed(patientList), (std::vector<int>{perez.id, gomez.id, newId}));
        EXPECT_EQ(patientList.getSortColumn(), 1);
        patientList.reject();
    });
    EXPECT_EQ(patientList.exec(), mrCancel);
}

TEST_F(PatientDialogsTest, PatientInputsKeepRoomForTheTerminatorAndCancelLeavesTheRecord)
{
    const std::pair<QLineEdit*, int> limits[] = {
        {patientData.edName, 49},      {patientData.edSurname, 49},  {patientData.edGender, 9},
        {patientData.edBirthDate, 15}, {patientData.edPersonID, 49}, {patientData.edHospitalID, 49},
        {patientData.edSocialSecurity, 49}, {patientData.edAddress, 49}, {patientData.edCity, 49},
        {patientData.edState, 49},     {patientData.edPhoneNumber, 49},
    };
    for (const auto& [edit, max] : limits)
        EXPECT_EQ(edit->maxLength(), max) << edit->objectName().toStdString();

    patientData.newPatient = false;
    patientData.patient.id = 12;
    patientData.patient.gender = "F";
    driver.then([&](QWidget&) { 
        EXPECT_EQ(patientData.edGender->text(), "F");
        patientData.edGender->setText(QString(20, QChar(u'ñ')));
        EXPECT_EQ(patientData.edGender->text().size(), 9);
        patientData.edName->setText("x");
        QTest::keyClick(&patientData, Qt::Key_Escape);
    });
    EXPECT_EQ(patientData.exec(), mrCancel);
    EXPECT_EQ(patientData.patient.gender, "F");
    EXPECT_EQ(patientData.patient.name, "");

    QTest::qWait(20);
    driver.then([&](QWidget&) { 
        patientData.edGender->setText(QString(20, QChar(u'ñ')));
        patientData.btOK->click();
    });
    EXPECT_EQ(patientData.exec(), mrOk);
    EXPECT_EQ(patientData.patient.gender, "ñññññññññ");
    EXPECT_EQ(patientData.patient.id, 12);
}

// A birth date typed is a date: refused with the message and the focus on
// it, the dialog open; a stored one left as shown passes.
TEST_F(PatientDialogsTest, ABirthDateThatIsNotADateIsRefusedWhereItIsTyped)
{
    patientData.newPatient = false;
    patientData.patient.birthDate = "1950";
    std::vector<bool> focused;
    driver.then([&](QWidget&) {
        EXPECT_EQ(patientData.edBirthDate->text(), "1950");
        for (const char* typed : {"99/99/1950", "31/2/1950", "1/1/2999"}) {
            patientData.edBirthDate->setText(typed);
            patientData.btOK->click();
            focused.push_back(patientData.focusWidget() == patientData.edBirthDate);
        }
        EXPECT_TRUE(patientData.isVisible());
        patientData.edBirthDate->setText("15/3/1950");
        patientData.btOK->click();
    });
    EXPECT_EQ(patientData.exec(), mrOk);
    EXPECT_EQ(patientData.patient.birthDate, "15/3/1950");
    EXPECT_EQ(focused, std::vector<bool>(3, true));
    ASSERT_EQ(prompts.texts.size(), 3u);
    for (const std::string& t : prompts.texts)
        EXPECT_EQ(t.rfind("La fecha de nacimiento no es válida.\n", 0), 0u) << t;

    QTest::qWait(20);
    patientData.patient.birthDate = "1950";
    driver.then([&](QWidget&) { patientData.btOK->click(); });
    EXPECT_EQ(patientData.exec(), mrOk);
    EXPECT_EQ(patientData.patient.birthDate, "1950");
    EXPECT_EQ(prompts.texts.size(), 3u);
}

// A study keeps its patient: the list refuses to delete a patient any study
// refers to, whatever the study's state, and says which studies.
TEST_F(PatientDialogsTest, APatientOfStudiesIsNotDeletedAndTheMessageNamesTheStudies)
{
    const PatientData ana = addPatient("Ana", "Sosa", "HC-1");
    const PatientData luis = addPatient("Luis", "Paz", "HC-2");
    const PatientData eva = addPatient("Eva", "Ruiz", "HC-3");
    const int first = addStudyOf(db, ana.id, PROCESSED_STUDY);
    addStudyOf(db, luis.id, PROCESSED_STUDY);
    const int last = addStudyOf(db, ana.id, NEW_STUDY);
    const std::string refusal = "El paciente no se puede eliminar porque tiene estudios (N° " + std::to_string(first) +
                                ", " + std::to_string(last) +
                                "). Elimine antes esos estudios en el Organizador de estudios.";

    driver.then([&](QWidget&) {
        // Refused before any question, even with Yes ready.
        prompts.answers = {holter::IUserMessages::Yes};
        ASSERT_TRUE(selectPatient(patientList, ana.id));
        patientList.btDelete->click();
        EXPECT_EQ(prompts.texts, (std::vector<std::string>{refusal}));
        EXPECT_EQ(prompts.kinds.back(), ScriptedMessages::Warning);
        EXPECT_EQ(listed(patientList), (std::vector<int>{ana.id, luis.id, eva.id}));
        // A patient without studies still goes after the question.
        prompts.texts.clear();
        ASSERT_TRUE(selectPatient(patientList, eva.id));
        patientList.btDelete->click();
        EXPECT_EQ(prompts.texts, (std::vector<std::string>{kDeleteQuestion}));
        EXPECT_EQ(listed(patientList), (std::vector<int>{ana.id, luis.id}));
        patientList.reject();
    });
    EXPECT_EQ(patientList.exec(), mrCancel);
    EXPECT_EQ(patientsOf(db).size(), 2u);
}
