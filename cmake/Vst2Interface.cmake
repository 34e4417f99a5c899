# JUCE's VST2 client includes <pluginterfaces/vst2.x/aeffect.h> and <aeffectx.h>.
# Debian's fst-dev ships a clean-room interface under pluginterfaces/fst/; expose it
# under the names JUCE expects, in the build tree.
set(ZV_VST2_INTERFACE_DIR ${CMAKE_BINARY_DIR}/vst2-interface)
foreach(header aeffect.h aeffectx.h)
  file(WRITE ${ZV_VST2_INTERFACE_DIR}/pluginterfaces/vst2.x/${header}
       "#pragma once\n#include <pluginterfaces/fst/${header}>\n")
endforeach()
if(NOT EXISTS /usr/include/pluginterfaces/fst/aeffectx.h)
  message(FATAL_ERROR "The VST2 interface is missing: install Debian's fst-dev (tools/setup.sh does)")
endif()
