#include "model/forms.h"

#include <algorithm>

namespace qv::model {

const std::vector<SurveyForm>& surveyForms()
{
    static const std::vector<SurveyForm> forms = {
        {"gjj11", "基本情况"},
        {"gjj211", "研究生分专业（领域）学生数"},
        {"gjj212", "普通本科、专科分专业学生数"},
        {"gjj213", "成人本科、专科分专业学生数"},
        {"gjj214", "网络本科、专科分专业学生数"},
        {"gjj221", "在校学生年龄情况"},
        {"gjj222", "招生、在校学生来源情况 "},
        {"gjj231", "学生变动情况"},
        {"gjj232", "学生退学的主要原因"},
        {"gjj24", "在校学生中其他情况"},
        {"gjj25", "在职人员攻读博士、硕士学位分专业（领域）学生数"},
        {"gjj261", "学历文凭考试、电大注册视听生、自考助学班分学科学生数"},
        {"gjj262", "学历文凭考试、电大注册视听生、自考助学班在校（学）学生年龄情况"},
        {"gjj263", "学历文凭考试、电大注册视听生、自考助学班在校（学）学生来源情况"},
        {"gjj264", "学历文凭考试、电大注册视听生、自考助学班在校（学）学生中其他情况"},
        {"gjj27", "其他学生情况"},
        {"gjj28", "外国留学生情况"},
        {"gjj31", "教职工情况"},
        {"gjj32", "专任教师、聘请校外教师岗位分类情况"},
        {"gjj33", "专任教师、聘请校外教师学历（位）情况"},
        {"gjj34", "专任教师年龄情况"},
        {"gjj35", "分学科专任教师数"},
        {"gjj36", "专任教师变动情况"},
        {"gjj37", "研究生指导教师情况"},
        {"gjj38", "教职工中其他情况"},
        {"gjj411", "资产情况"},
        {"gjj412", "资产情况"},
        {"gjj42", "校舍情况"},
        {"gjj91", "补充资料"},
        {"gjj921", "民办高校、独立学院校园占地权属情况"},
        {"gjj922", "民办高校、独立学院建筑面积权属情况"},
    };
    return forms;
}

std::string formEntry(std::string_view table, std::string_view title)
{
    std::string s(table);
    if (s.size() < 8)
        s.resize(8, ' ');
    return s + std::string(title);
}

std::string entryTable(std::string_view entry)
{
    std::string code(entry.substr(0, std::min<std::size_t>(6, entry.size())));
    code.erase(std::remove(code.begin(), code.end(), ' '), code.end());
    return code;
}

}  // namespace qv::model
