#!/usr/bin/env python3
"""Writes the junior-college rows of gxzydm and the mapped code of every row.

Usage: college_majors.py SOURCE DATA_DIR

SOURCE is console/migrations/old/m150702_042218_majorsDecoded.php of the
public repository terrytao/school (a database migration whose rows carry the
class code, the class name, the six-digit code and the name of every
junior-college major of the 2004 catalogue and of the majors added to it; its
undergraduate rows are of the 2012 catalogue and are not read). DATA_DIR is
the repository's data folder.

The undergraduate rows of data/catalogues/gxzydm.tsv (first place '0' or '1')
are kept as they stand and map to themselves. Every junior-college row is
replaced: its code is the six digits followed by '0', its mapped code the
undergraduate catalogue major of the same name, else the major its class is
counted under (CLASSES below; a few majors of the language class by their
subject or language). A code that the source gives twice with two
names is left out.
"""
import os
import re
import sys

# Junior-college class -> the undergraduate catalogue major it is counted
# under; places 1 and 2 of that code are the discipline of the class.
CLASSES = {
    "5101": "0901010",  # 农业技术类 -> 农学
    "5102": "0903010",  # 林业技术类 -> 林学
    "5103": "0905010",  # 畜牧兽医类 -> 动物科学
    "5104": "0907010",  # 水产养殖类 -> 水产养殖学
    "5105": "1104010",  # 农林管理类 -> 农林经济管理
    "5201": "0812010",  # 公路运输类 -> 交通运输
    "5202": "0812010",  # 铁道运输类 -> 交通运输
    "5203": "0812010",  # 城市轨道运输类 -> 交通运输
    "5204": "0812050",  # 水上运输类 -> 航海技术
    "5205": "0812010",  # 民航运输类 -> 交通运输
    "5206": "0812010",  # 港口运输类 -> 交通运输
    "5207": "0812030",  # 管道运输类 -> 油气储运工程
    "5301": "0818010",  # 生物技术类 -> 生物工程
    "5302": "0811010",  # 化工技术类 -> 化学工程与工艺
    "5303": "0811020",  # 制药技术类 -> 制药工程
    "5304": "1008010",  # 食品药品管理类 -> 药学
    "5401": "0801050",  # 资源勘查类 -> 资源勘查工程
    "5402": "0801040",  # 地质工程与技术类 -> 勘查技术与工程
    "5403": "0801010",  # 矿业工程类 -> 采矿工程
    "5404": "0801020",  # 石油与天然气类 -> 石油工程
    "5405": "0801030",  # 矿物加工类 -> 矿物加工工程
    "5406": "0809010",  # 测绘类 -> 测绘工程
    "5501": "0802020",  # 材料类 -> 金属材料工程
    "5502": "0805010",  # 能源类 -> 热能与动力工程
    "5503": "0806010",  # 电力技术类 -> 电气工程及其自动化
    "5601": "0807010",  # 建筑设计类 -> 建筑学
    "5602": "0807020",  # 城镇规划与管理类 -> 城市规划
    "5603": "0807030",  # 土建施工类 -> 土木工程
    "5604": "0807040",  # 建筑设备类 -> 建筑环境与设备工程
    "5605": "1101040",  # 工程管理类 -> 工程管理
    "5606": "0807050",  # 市政工程类 -> 给水排水工程
    "5607": "1101040",  # 房地产类 -> 工程管理
    "5701": "0808020",  # 水文与水资源类 -> 水文与水资源工程
    "5702": "0808010",  # 水利工程与管理类 -> 水利水电工程
    "5703": "0808010",  # 水利水电设备类 -> 水利水电工程
    "5704": "0904020",  # 水土保持与水环境类 -> 水土保持与荒漠化防治
    "5801": "0803010",  # 机械设计制造类 -> 机械设计制造及其自动化
    "5802": "0806020",  # 自动化类 -> 自动化
    "5803": "0803010",  # 机电设备类 -> 机械设计制造及其自动化
    "5804": "0803010",  # 汽车类 -> 机械设计制造及其自动化
    "5901": "0806050",  # 计算机类 -> 计算机科学与技术
    "5902": "0806030",  # 电子信息类 -> 电子信息工程
    "5903": "0806040",  # 通信类 -> 通信工程
    "6001": "0810010",  # 环保类 -> 环境工程
    "6002": "0709020",  # 气象类 -> 应用气象学
    "6003": "0810020",  # 安全类 -> 安全工程
    "6101": "0814020",  # 轻化工类 -> 轻化工程
    "6102": "0814050",  # 纺织服装类 -> 纺织工程
    "6103": "0814010",  # 食品类 -> 食品科学与工程
    "6104": "0814030",  # 包装印刷类 -> 包装工程
    "6201": "0201040",  # 财政金融类 -> 金融学
    "6202": "1102030",  # 财务会计类 -> 会计学
    "6203": "0201020",  # 经济贸易类 -> 国际经济与贸易
    "6204": "1102020",  # 市场营销类 -> 市场营销
    "6205": "1102010",  # 工商管理类 -> 工商管理
    "6301": "1003010",  # 临床医学类 -> 临床医学
    "6302": "1007010",  # 护理类 -> 护理学
    "6303": "1008010",  # 药学类 -> 药学
    "6304": "1003040",  # 医学技术类 -> 医学检验
    "6305": "1103020",  # 卫生管理类 -> 公共事业管理
    "6401": "1102060",  # 旅游管理类 -> 旅游管理
    "6402": "1102060",  # 餐饮管理与服务类 -> 旅游管理
    "6501": "0303020",  # 公共事业类 -> 社会工作
    "6502": "1103010",  # 公共管理类 -> 行政管理
    "6503": "1103020",  # 公共服务类 -> 公共事业管理
    "6601": "0501010",  # 语言文化类 -> 汉语言文学 (foreign languages: LANGUAGES)
    "6602": "0401010",  # 教育类 -> 教育学
    "6603": "0402030",  # 体育类 -> 社会体育
    "6701": "0504080",  # 艺术设计类 -> 艺术设计
    "6702": "0504120",  # 表演艺术类 -> 表演
    "6703": "0504200",  # 广播影视类 -> 广播电视编导
    "6801": "0305010",  # 公安管理类 -> 治安学
    "6802": "0305010",  # 公安指挥类 -> 治安学
    "6803": "0821010",  # 公安技术类 -> 刑事科学技术
    "6804": "0305010",  # 部队基础工作类 -> 治安学
    "6901": "0301010",  # 法律实务类 -> 法学
    "6902": "0301010",  # 法律执行类 -> 法学
    "6903": "0301010",  # 司法技术类 -> 法学
}

# Majors of the language class counted under the major of their subject.
MAJORS = {
    "文物鉴定与修复": "0601040",  # -> 博物馆学
    "文化事业管理": "1103020",  # -> 公共事业管理
    "文化市场经营与管理": "1103020",
    "图书档案管理": "1105010",  # -> 图书馆学
}

# A foreign language of the language class ("应用日语", "商务英语"): the
# undergraduate major of that language, else 英语.
LANGUAGE_CLASS = "6601"
LANGUAGE = re.compile(r"^(?:应用|商务|旅游)?(.+语)$")
LANGUAGE_NAMES = {"韩语": "朝鲜语", "泰国语": "泰语"}
ENGLISH = "0502010"

ROW = re.compile(r"\(\d+,'(\d\d)','[^']*','(\d{4})','([^']*)','(\d{6})','([^']*)','专科',(?:NULL|\d+)\)")


def read_source(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    names, classes = {}, {}
    for top, klass, klass_name, code, name in ROW.findall(text):
        name = name.strip()
        if not code.startswith(klass) or not klass.startswith(top) or not name:
            sys.exit(f"inconsistent source row: {top} {klass} {code} {name}")
        names.setdefault(code, set()).add(name)
        classes[klass] = klass_name
    return names, classes


def language(code, name, by_name):
    m = LANGUAGE.match(name)
    if not code.startswith(LANGUAGE_CLASS) or not m or m.group(1) == "汉语":
        return None
    return by_name.get(LANGUAGE_NAMES.get(m.group(1), m.group(1)), ENGLISH)


def main():
    source, data = sys.argv[1], sys.argv[2]
    path = os.path.join(data, "catalogues", "gxzydm.tsv")
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    header = lines[0]
    undergraduate = [l.split("\t") for l in lines[1:] if l[:1] in ("0", "1")]
    undergraduate = [[c, n, c, n] for c, n, *_ in undergraduate]
    catalogue = {c: n for c, n, *_ in undergraduate if c.endswith("0")}
    by_name = {n: c for c, n in catalogue.items()}

    names, classes = read_source(source)
    missing = sorted(set(classes) - set(CLASSES))
    if missing:
        sys.exit(f"classes without a mapped major: {missing}")
    for target in list(CLASSES.values()) + list(MAJORS.values()) + [ENGLISH]:
        if target not in catalogue:
            sys.exit(f"mapped major {target} is no undergraduate catalogue major")

    college, twice = [], []
    for code in sorted(names):
        if len(names[code]) > 1:
            twice.append(f"{code} {'/'.join(sorted(names[code]))}")
            continue
        name = names[code].pop()
        name.encode("gbk")
        mapped = by_name.get(name) or MAJORS.get(name) or language(code, name, by_name) \
            or CLASSES[code[:4]]
        college.append([code + "0", name, mapped, catalogue[mapped]])

    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(header + "\n")
        for row in undergraduate + college:
            f.write("\t".join(row) + "\n")
    by_own_name = sum(1 for r in college if r[1] == r[3])
    print(f"gxzydm: {len(undergraduate)} undergraduate rows, {len(college)} junior-college rows "
          f"in {len(classes)} classes ({by_own_name} mapped by name)")
    for t in twice:
        print(f"left out, two names for one code: {t}")


if __name__ == "__main__":
    main()
