// The frame's project commands: new, open, edit, close and the file list.
#include "common/Host.h"
#include "project/DlgFiles.h"
#include "project/DlgProject.h"
#include "project/Option.h"
#include "project/Project.h"
#include "shell/MainForm.h"
#include "shell/MainFormBuild.h"

namespace wb51 {

void TBuildCommands::OpenProjectFile(const QString& path) {
  std::string saveError;
  OpenProject(Main.Project(), Main.Option(), path.toStdString(), &saveError);
  if (!saveError.empty()) Message(saveError);
  // Entries the build would refuse are kept as read and named here.
  for (const std::string& problem : Main.Project().LoadProblems) Message(problem);
  Main.UpdateActions();
}

bool TBuildCommands::SaveProject() {
  TProject& project = Main.Project();
  if (!project.IsOpen()) return true;
  std::string error;
  if (project.SaveIfChanged(&error) == 0) return true;
  Message(error);
  return false;
}

void TBuildCommands::ProjectNew() {
  const QString path = ChooseProjectFile ? ChooseProjectFile(true) : QString();
  if (path.isEmpty()) return;
  OpenProjectFile(path);
  // The new project is written as soon as its files are chosen, so that it
  // is there for the next start even if this one does not end normally.
  if (DlgProject->Execute(Main.Project())) SaveProject();
  Main.UpdateActions();
}

void TBuildCommands::ProjectOpen() {
  const QString path = ChooseProjectFile ? ChooseProjectFile(false) : QString();
  if (!path.isEmpty()) OpenProjectFile(path);
}

void TBuildCommands::ProjectEdit() {
  if (!Main.Project().IsOpen()) return;
  if (DlgProject->Execute(Main.Project())) SaveProject();
}

void TBuildCommands::ProjectClose() {
  std::string saveError;
  CloseProject(Main.Project(), Main.Option(), &saveError);
  if (!saveError.empty()) Message(saveError);
  Main.UpdateActions();
}

void TBuildCommands::ProjectFileList() {
  if (Main.Project().IsOpen()) DlgFiles->Execute(Main.Project());
}

}  // namespace wb51
