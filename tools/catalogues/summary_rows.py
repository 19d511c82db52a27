#!/usr/bin/env python3
"""Writes the row catalogues of the summary tables from the tables below.

Usage: summary_rows.py DATA_DIR

- catalogues/bhgjj/gjzNNN.tsv: the rows of every summary table, row numbers
  '01' up to its row count. A summary table that repeats a base table row for
  row takes that table's rows (catalogues/bhgjj/gjjNNN.tsv) as they stand.
- catalogues/bhgjj2/gjz921.tsv, gjz922.tsv: the same seven rows of 921 and 922
  under the head-row codes '100' to '700' of their base tables, which their
  summary builders read in stored order; catalogues/bhgjj3/ the same rows for
  their blank forms.
"""
import os
import sys

# Summary tables that repeat the rows of a base table.
ROW_FOR_ROW = {
    "gjz411": "gjj221",
    "gjz4121": "gjj222", "gjz4122": "gjj222", "gjz4123": "gjj222",
    "gjz4211": "gjj231", "gjz4212": "gjj231", "gjz4213": "gjj231",
    "gjz422": "gjj232",
    "gjz43": "gjj24",
    "gjz521": "gjj261", "gjz522": "gjj262", "gjz523": "gjj263", "gjz524": "gjj264",
    "gjz531": "gjj27", "gjz532": "gjj27", "gjz533": "gjj27", "gjz534": "gjj27",
    "gjz54": "gjj28",
    "gjz631": "gjj32", "gjz632": "gjj32", "gjz633": "gjj32", "gjz634": "gjj32",
    "gjz641": "gjj33", "gjz642": "gjj33", "gjz643": "gjj33", "gjz644": "gjj33",
    "gjz651": "gjj34", "gjz652": "gjj34", "gjz653": "gjj34", "gjz654": "gjj34",
    "gjz661": "gjj35", "gjz662": "gjj35", "gjz663": "gjj35", "gjz664": "gjj35",
    "gjz691": "gjj37", "gjz692": "gjj37", "gjz693": "gjj37",
    "gjz721": "gjj42", "gjz722": "gjj42", "gjz723": "gjj42", "gjz724": "gjj42",
}

TOTAL = "  总  计"
WOMEN = "    其中:女"
MINISTRY = "Harnel"  # sponsor '360'

GRADUATE_DISCIPLINES = ["哲学", "经济学", "法学", "教育学", "文学", "历史学", "理学", "工学", "农学", "医学",
                        "军事学", "管理学"]
COLLEGE_DISCIPLINES = ["哲学", "经济学", "法学", "教育学", "文学", "历史学", "理学", "工学", "农学", "医学",
                       "管理学"]
FOREIGN_LANGUAGES = "  其中:外国语言文学"  # class 0502
ARTS = "        艺术"                     # class 0504
MARKED = "其中:标记专业"
# Professional-degree categories 41 to 59, named as in bhzydm3.
PROFESSIONAL = ["专业学位类别%d" % c for c in range(41, 60)]
# Junior-college disciplines 51 to 69 of the 2004 catalogue.
JUNIOR_DISCIPLINES = ["农林牧渔大类", "交通运输大类", "生化与药品大类", "资源开发与测绘大类", "材料与能源大类",
                      "土建大类", "水利大类", "制造大类", "电子信息大类", "环保、气象与安全大类", "轻纺食品大类",
                      "财经大类", "医药卫生大类", "旅游大类", "公共事业大类", "文化教育大类", "艺术设计传媒大类",
                      "公安大类", "法律大类"]
# Nature categories '01' to '12' of the regular institutions.
NATURE = ["综合大学", "理工院校", "农业院校", "林业院校", "医药院校", "师范院校", "语文院校", "财经院校",
          "政法院校", "体育院校", "艺术院校", "民族院校"]
# Sponsor groups: central (the ministry, the others), local (education,
# non-education departments), private.
SPONSORS = ["中央部门", "  " + MINISTRY, "  其他中央部门", "地方", "  教育部门", "  非教育部门", "民办"]
ADULT_TYPES = ["职工高校", "农民高校", "管理干部学院", "教育学院", "独立函授学院", "广播电视大学", "其他机构"]
KINDS = ["普通高校", "成人高校", "民办的其他高等教育机构"]
PLANS = ["    国家任务", "    委托培养", "    自筹经费"]
REGULAR_TYPES = ["  本科院校", "    其中：独立学院", "  高职(专科)院校", "    其中：高等职业学校"]


def college_disciplines(with_arts=True):
    rows = COLLEGE_DISCIPLINES[:5] + [FOREIGN_LANGUAGES]
    if with_arts:
        rows.append(ARTS)
    return rows + COLLEGE_DISCIPLINES[5:]


def forms_of_study():
    rows = []
    for form in ["函授", "业余", "脱产"]:
        rows += [form, "  第一类", "  第二类：本科", "  第二类：专科"]
    return rows


def own_rows():
    students = ["研究生", "  博士研究生", "  硕士研究生", "  研究生班"]
    for level in ["普通本专科", "成人本专科", "网络本专科"]:
        students += [level, "  本科", "  专科"]
    students += ["在职人员攻读博士、硕士学位", "学历文凭考试", "电大注册视听生", "自考助学班", "研究生课程进修班",
                 "普通预科生", "进修及培训", "外国留学生"]
    by_sponsor = []
    for group in [TOTAL, "中央部门", "  " + MINISTRY, "  其他中央部门", "地方", "  教育部门", "  非教育部门"]:
        by_sponsor += [group] + PLANS
    regular = [TOTAL, WOMEN, "本科：国家任务", "      委托培养", "      自筹经费", "专科：国家任务", "      委托培养",
               "      自筹经费"] + college_disciplines()
    adult = [TOTAL, WOMEN] + forms_of_study() + college_disciplines() + [MARKED]
    by_type = ["普通高校", "  中央部门", "    " + MINISTRY, "    其他中央部门", "  地方", "    教育部门",
               "    非教育部门", "  民办"]
    rows = {
        "gjz12": ["研究生培养机构", "  普通高校", "  科研机构", "普通高等学校"] + REGULAR_TYPES
                 + ["成人高等学校", "民办的其他高等教育机构"],
        "gjz221": [TOTAL, WOMEN] + GRADUATE_DISCIPLINES + ["专业学位"],
        "gjz224": [TOTAL, WOMEN] + PROFESSIONAL,
        "gjz311": regular + [MARKED],
        "gjz313": regular + SPONSORS + [MARKED],
        "gjz314": [TOTAL, "普通高等学校"] + REGULAR_TYPES + ["  分校、大专班"] + NATURE + SPONSORS
                  + ["成人高等学校"],
        "gjz315": [TOTAL, WOMEN] + JUNIOR_DISCIPLINES,
        "gjz321": adult,
        "gjz322": adult + ["其中:民办独立学院"],
        "gjz324": [TOTAL] + by_type + ["成人高校"] + by_type[1:] + ["  " + t for t in ADULT_TYPES],
        "gjz331": [TOTAL, WOMEN] + college_disciplines(with_arts=False) + [MARKED],
        "gjz511": [TOTAL, WOMEN] + GRADUATE_DISCIPLINES + ["专业学位"],
        "gjz512": [TOTAL, WOMEN] + PROFESSIONAL,
        "gjz611": [TOTAL, WOMEN] + KINDS,
        "gjz612": [TOTAL, WOMEN] + REGULAR_TYPES + ["  分校、大专班"] + NATURE + SPONSORS,
        "gjz613": [TOTAL, WOMEN] + ADULT_TYPES + SPONSORS,
        "gjz614": [TOTAL, WOMEN],
        "gjz67": ["专任教师", "  其中：女"] + [r for k in KINDS for r in (k, "  其中：女")],
        "gjz68": ["教职工", "  其中：女", "  专任教师", "    其中：女"]
                 + [r for k in KINDS for r in (k + "：教职工", "  其中：女", "  专任教师", "    其中：女")],
        "gjz91": ["补充资料"],
        "gjz92": [TOTAL],
    }
    for code in ["gjz131", "gjz132", "gjz133", "gjz134", "gjz135"]:
        rows[code] = students
    for code in ["gjz211", "gjz212", "gjz213"]:
        rows[code] = by_sponsor
    for code in ["gjz222", "gjz223"]:
        rows[code] = rows["gjz221"]
    rows["gjz312"] = rows["gjz311"]
    rows["gjz323"] = rows["gjz321"]
    for code in ["gjz711", "gjz712"]:
        rows[code] = ["学校产权", "非学校产权独立使用"] + [r for k in KINDS for r in (k + "：学校产权", "  非学校产权独立使用")]
    return rows


def read(data, sub, table):
    path = os.path.join(data, "catalogues", sub, table + ".tsv")
    with open(path, encoding="utf-8") as f:
        lines = [l.rstrip("\n").split("\t") for l in f if l.strip()]
    return [(bh, name) for _, bh, name in lines[1:]]


def write(data, sub, table, rows):
    path = os.path.join(data, "catalogues", sub, table + ".tsv")
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("tabcode\tbh\tbhname\n")
        for bh, name in rows:
            name.encode("gbk")
            f.write("%s\t%s\t%s\n" % (table, bh, name))


def numbered(names):
    return [("%02d" % (i + 1), n) for i, n in enumerate(names)]


def main():
    data = sys.argv[1]
    for table, names in own_rows().items():
        write(data, "bhgjj", table, numbered(names))
    for table, base in ROW_FOR_ROW.items():
        write(data, "bhgjj", table, read(data, "bhgjj", base))
    # The other staff: rows 01 to 07 of table 31.
    write(data, "bhgjj", "gjz62", read(data, "bhgjj", "gjj31")[:7])
    # 921 and 922: the head rows of the base tables, in their order.
    for table in ["gjz921", "gjz922"]:
        heads = read(data, "bhgjj2", "gjj" + table[3:])[:7]
        write(data, "bhgjj", table, numbered([n for _, n in heads]))
        write(data, "bhgjj2", table, heads)
        write(data, "bhgjj3", table, heads)


if __name__ == "__main__":
    main()
