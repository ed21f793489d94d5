#pragma once
// Programs linked by SDCC itself ("sdcc --debug" writes prog.omf beside
// prog.cdb): its object names no source files and keeps its own memory
// space codes in the symbol entries. After the record walk, every module
// without a source-name record is completed from what lies beside the
// object file:
//   - the C source named after the module ("util" -> util.c, letter case
//     ignored off Windows) becomes the module's source;
//   - SDCC's debug file (<object base>.cdb) gives the symbols their memory
//     spaces and C types, adds the variables the object leaves out, and
//     marks the module's data as least significant byte first, as SDCC
//     stores it.
#include <string>

namespace wb51 {

class TOmf;

namespace omf {
void CompleteSdccModules(TOmf& omf, const std::string& objectFile);
}  // namespace omf

}  // namespace wb51
