# Host-side VST2 interface for the test host. fst's VstSpeakerArrangement ends in a
# flexible array, while JUCE's VST2 hosting code expects eight speaker entries
# inline; the generated copy declares them so the host does not write past it.
set(ZV_VST2_HOST_INTERFACE_DIR ${CMAKE_BINARY_DIR}/vst2-host-interface)
foreach(header fst.h aeffect.h aeffectx.h)
  file(READ /usr/include/pluginterfaces/fst/${header} content)
  string(REPLACE "t_fstSpeakerProperties speakers[];" "t_fstSpeakerProperties speakers[8];" content "${content}")
  file(WRITE ${ZV_VST2_HOST_INTERFACE_DIR}/pluginterfaces/fst/${header} "${content}")
endforeach()
foreach(header aeffect.h aeffectx.h)
  file(WRITE ${ZV_VST2_HOST_INTERFACE_DIR}/pluginterfaces/vst2.x/${header}
       "#pragma once\n#include \"../fst/${header}\"\n")
endforeach()
