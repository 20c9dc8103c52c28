#include "app/project_io.h"

#include <QFile>
#include <QSaveFile>

#include "app/mainfrm.h"
#include "engine/host.h"
#include "engine/state.h"
#include "platform/calcerror.h"

// TEMPORARY: the project file reader and writer are being built in datafiles/.
// Until they land, saving writes an empty project document and opening reads
// no content (it starts a fresh project under the file's name).

namespace ProjectIO {

void Save(Tmainform& /*main*/, const QString& fileName) {
  QSaveFile f(fileName);
  if (!f.open(QIODevice::WriteOnly)) throw ZephalonError((fileName + ": " + f.errorString()).toStdString());
  f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Zephalon/>\r\n");
  if (!f.commit()) throw ZephalonError((fileName + ": " + f.errorString()).toStdString());
}

void Open(Tmainform& main, const QString& fileName) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) throw ZephalonError((fileName + ": " + f.errorString()).toStdString());
  Engine().Devices.clear();
  Engine().CircuitData.clear();
  Host().PresetBoxClear();
  main.CurrentProjectfile = fileName;
  main.SetStatusProjectText(fileName);
  main.AddNewCircuitPreset();
}

}  // namespace ProjectIO
