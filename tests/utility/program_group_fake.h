// The utility's Program Manager group talks to Program Manager through the window system;
// these tests link a recorder in its place, and nothing else of the group's file.
#pragma once

namespace utility_test {

struct ProgramGroupCalls {
    int recreated = 0;
    int deleted = 0;
    int delete_answer = 0; // what DeleteProgramGroup answers
};
extern ProgramGroupCalls GroupCalls;

} // namespace utility_test
